// An upload that no event can cut short: a quit, or a close of the main
// window, that comes while the upload opens its port waits for the upload's
// end, and the program closes after it. Before, such a quit ended the wait
// for the worker at once and the GUI thread blocked on the worker while the
// worker waited for the GUI thread to show its message: a deadlock with the
// port held and the instrument in service mode. A watchdog turns that hang
// into a failure.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "support/testservices.h"
#include "support/writesplan.h"
#include "ui/upload/uploadrunner.h"

namespace {

const LinkSettings kSettings{"/dev/ttyTEST1", LinkSettings::kDefaultCommandDelay, "5173920468"};
const std::string kNotice =
    "Switch KORA-1 power OFF, then switch\nback ON for settings to take effect.";

// Ends the process with a failure when it is still alive after the limit:
// a test that would hang fails instead.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) {
            std::fprintf(stderr, "HUNG: %s did not end within 60 s\n", what);
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// Notes whether the upload had returned when the window was closed.
class CloseSpy : public QObject {
 public:
  explicit CloseSpy(const bool& uploadReturned) : uploadReturned_(uploadReturned) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close && event->isAccepted()) {
      ++closes;
      closedAfterUpload = uploadReturned_;
    }
    return false;
  }
  int closes = 0;
  bool closedAfterUpload = false;

 private:
  const bool& uploadReturned_;
};

enum class Interruption { Quit, PostedQuit, WindowCloseBox };

struct Case {
  const char* name;
  Interruption interruption;
  bool refuseServiceCode;  // the instrument answers "Z", so the worker shows a message
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UploadInterruptedTest : public ::testing::TestWithParam<Case> {};

TEST_P(UploadInterruptedTest, WhileThePortOpensWaitsForTheUploadsEndThenCloses) {
  const Watchdog watchdog(GetParam().name);
  QWidget mainWindow;
  mainWindow.resize(400, 300);
  mainWindow.show();
  TestServices fakes;
  if (GetParam().refuseServiceCode) {
    fakes.port.respond = [n = 0](std::uint8_t) mutable {
      return ++n == 12 ? std::string("Z") : std::string();
    };
  }
  fakes.port.whileOpening = [&] {
    if (GetParam().interruption == Interruption::Quit) {
      QCoreApplication::quit();
    } else if (GetParam().interruption == Interruption::PostedQuit) {
      QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    } else {
      // As the window manager's close box: to the window, through Qt's own handling.
      QCoreApplication::postEvent(mainWindow.windowHandle(), new QCloseEvent);
    }
  };
  bool returned = false;
  CloseSpy spy(returned);
  mainWindow.installEventFilter(&spy);
  UploadRunner runner(mainWindow, fakes.services, [] { return kSettings; });
  UploadResult result;
  QTimer::singleShot(0, &mainWindow, [&] {
    result = runner.Run(WritesPlan(272, 3, "1", "Sending Power On Values...", "Power On Settings"));
    returned = true;
  });

  QApplication::exec();  // ends when the program quits

  ASSERT_TRUE(returned);
  EXPECT_FALSE(mainWindow.isVisible());
  EXPECT_EQ(spy.closes, 1);
  EXPECT_TRUE(spy.closedAfterUpload);
  EXPECT_FALSE(fakes.port.open);
  ASSERT_EQ(fakes.messages.messages.size(), 1u);
  if (GetParam().refuseServiceCode) {
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.failure.kind, LinkFailureKind::WrongServiceCode);
    EXPECT_EQ(fakes.port.written, "MS5173920468");
  } else {
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.stepsDone, 3);
    EXPECT_EQ(fakes.messages.messages[0].text, kNotice);
    EXPECT_EQ(fakes.port.written, "MS5173920468" + WritesCommands(272, 3, "1") + "X");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, UploadInterruptedTest,
    ::testing::Values(Case{"QuitThenMessage", Interruption::Quit, true},
                      Case{"QuitThenSuccess", Interruption::Quit, false},
                      Case{"PostedQuitThenMessage", Interruption::PostedQuit, true},
                      Case{"CloseBoxThenMessage", Interruption::WindowCloseBox, true},
                      Case{"CloseBoxThenSuccess", Interruption::WindowCloseBox, false}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace
