#include "ui/upload/uploadrunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "ui/upload/koraprogressform.h"
#include "ui/upload/uploadsession.h"

namespace {

// Marks the runner busy for as long as the object lives. Both pages share
// the runner and its port, and the progress window lets events through while
// it is shown, before its modality is in force, so a quick second click would
// otherwise start a second upload inside the first.
class Busy {
 public:
  explicit Busy(bool& running) : running_(running) { running_ = true; }
  ~Busy() { running_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& running_;
};

// Holds back, for as long as it lives, every close of the main window (its
// close box, a termination signal, a logout) and of the progress window,
// and closes the main window once the upload has ended: the instrument must
// not be left half-programmed, and the end of the program's loop would end
// every wait for the user at once, the power-cycle notice's too. A quit of
// the program shows itself here: Qt first closes the modal window on top,
// then every other, and gives the quit up when one stays open.
class CloseHold : public QObject {
 public:
  explicit CloseHold(QWidget& window) : window_(&window) { Watch(window); }
  ~CloseHold() override {
    if (!held_) return;
    // After the click that started the upload has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [window = window_] {
      if (window) window->close();
    });
  }
  CloseHold(const CloseHold&) = delete;
  CloseHold& operator=(const CloseHold&) = delete;

  // Holds back the closes of window too, both those that come to the widget
  // and those that come to its window on screen (which Qt may not pass on to
  // a modal widget); not owned.
  void Watch(QWidget& window) {
    window.installEventFilter(this);
    if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    held_ = true;
    event->ignore();
    return true;
  }

 private:
  QPointer<QWidget> window_;
  bool held_ = false;
};

}  // namespace

UploadRunner::UploadRunner(QWidget& window, Services& services,
                           std::function<LinkSettings()> linkSettings)
    : window_(window), services_(services), linkSettings_(std::move(linkSettings)) {}

UploadResult UploadRunner::Run(const UploadPlan& plan) {
  if (running_) return {};
  const Busy busy(running_);
  CloseHold hold(window_);

  UploadSession session(services_, linkSettings_(), plan);
  if (session.OpenPort() != 0) return session.Finish();

  auto progress =
      std::make_unique<TKORAProgress>(&window_, plan.progressMaximum, plan.progressText);
  progress->setWindowModality(Qt::ApplicationModal);
  QObject::connect(&session, &UploadSession::Stepped, progress.get(), &TKORAProgress::StepProgress);
  progress->show();
  hold.Watch(*progress);
  QCoreApplication::processEvents();  // paint it before the first byte goes out

  session.Start();
  session.WaitForEnd();

  // Steps were handed on before the end, so they have all reached the bar.
  if (session.Completed()) progress->CloseProgress();
  progress.reset();
  return session.Finish();
}
