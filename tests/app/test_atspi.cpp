// The main window as a screen reader reads it: over AT-SPI, with libatspi, on
// a private Xvfb, a private D-Bus session and the accessibility bus that
// session starts on demand. The pages' controls are found by the names a
// reader announces, and the History tab is walked with the Tab key.
//
// libatspi asks this very process over D-Bus, and Qt answers from the GUI
// thread, so every reading runs on a thread of its own while the GUI thread
// runs its event loop (OffThread).
#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/korapc.h"
#include "historyview/historypage.h"
#include "support/privatesessionbus.h"
#include "support/tempdir.h"
#include "support/windowbench.h"
#include "support/xvfbserver.h"

namespace {

using std::chrono::seconds;

// Everything a reader is told of one object.
struct Heard {
  std::string name;
  AtspiRole role = ATSPI_ROLE_INVALID;
  bool focusable = false;
  bool focused = false;
  bool showing = false;
  std::vector<std::string> labelledBy;  // the names of its labels
  std::vector<std::string> tabs;        // of a page tab list: its tabs' names
};

std::string Describe(AtspiRole roleId, const std::string& name) {
  char* role = atspi_role_get_name(roleId);
  std::string text = std::string(role != nullptr ? role : "?") + " \"" + name + "\"";
  g_free(role);
  return text;
}

std::string Describe(const Heard& h) { return Describe(h.role, h.name); }

std::string TakeString(gchar* text) {
  std::string s = text != nullptr ? text : "";
  g_free(text);
  return s;
}

// GObject references, released on every path.
template <class T>
using Ref = std::unique_ptr<T, decltype(&g_object_unref)>;
template <class T>
Ref<T> Take(T* object) {
  return Ref<T>(object, &g_object_unref);
}

Heard Read(AtspiAccessible* object) {
  Heard heard;
  heard.name = TakeString(atspi_accessible_get_name(object, nullptr));
  heard.role = atspi_accessible_get_role(object, nullptr);
  if (const auto states = Take(atspi_accessible_get_state_set(object))) {
    heard.focusable = atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSABLE);
    heard.focused = atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED);
    heard.showing = atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING);
  }
  if (GArray* relations = atspi_accessible_get_relation_set(object, nullptr)) {
    for (guint i = 0; i < relations->len; ++i) {
      const auto relation = Take(g_array_index(relations, AtspiRelation*, i));
      if (atspi_relation_get_relation_type(relation.get()) != ATSPI_RELATION_LABELLED_BY) continue;
      for (gint t = 0; t < atspi_relation_get_n_targets(relation.get()); ++t) {
        const auto label = Take(atspi_relation_get_target(relation.get(), t));
        heard.labelledBy.push_back(TakeString(atspi_accessible_get_name(label.get(), nullptr)));
      }
    }
    g_array_free(relations, TRUE);
  }
  return heard;
}

// What a reader finds on screen below object: what is showing, without the
// cells of tables (a reader reads those as it moves through them).
void Walk(AtspiAccessible* object, int depth, std::vector<Heard>& heard) {
  Heard here = Read(object);
  if (!here.showing || depth > 40 || heard.size() > 3000) return;
  const gint children = atspi_accessible_get_child_count(object, nullptr);
  const bool table = here.role == ATSPI_ROLE_TABLE || here.role == ATSPI_ROLE_TREE_TABLE;
  for (gint i = 0; !table && i < children; ++i) {
    const auto child = Take(atspi_accessible_get_child_at_index(object, i, nullptr));
    if (!child) continue;
    if (here.role == ATSPI_ROLE_PAGE_TAB_LIST) {
      here.tabs.push_back(TakeString(atspi_accessible_get_name(child.get(), nullptr)));
    } else {
      Walk(child.get(), depth + 1, heard);
    }
  }
  heard.push_back(std::move(here));
}

// Runs read on a thread of its own while this thread's event loop answers
// what it asks; a reading that takes longer than a minute fails the test.
template <class T>
T OffThread(std::function<T()> read) {
  std::packaged_task<T()> task(std::move(read));
  std::future<T> result = task.get_future();
  std::thread reader(std::move(task));
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // A reading that hangs past the deadline still ends with libatspi's own
  // call timeouts; until then the event loop keeps answering.
  const bool late = result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  reader.join();
  if (late) throw std::runtime_error("the AT-SPI reading took longer than a minute");
  return result.get();
}

class AtspiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appName_ = QCoreApplication::applicationName().toStdString();
    // Once per process, on the reading thread: libatspi keeps its connection.
    OffThread<int>([] {
      const int result = atspi_init();
      // No call waits more than 5 s for an answer, so a reading always ends.
      atspi_set_timeout(5000, 15000);
      return result;
    });
  }

  void SetUp() override {
    form_ = std::make_unique<TKORAPCForm>(bench_.services, nullptr, bench_.ports);
  }

  // The program as the desktop lists it; it registers itself once the
  // accessibility bus answers, so it is looked for for up to 30 s.
  static AtspiAccessible* FindProgram(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto desktop = Take(atspi_get_desktop(0));
      for (gint i = 0; desktop && i < atspi_accessible_get_child_count(desktop.get(), nullptr);
           ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop.get(), i, nullptr);
        if (app == nullptr) continue;
        if (TakeString(atspi_accessible_get_name(app, nullptr)) == name) {
          // Every question goes to the program, never to a cache that its
          // events (not read here) would have to keep current.
          atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
          return app;
        }
        g_object_unref(app);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  }

  // What a reader finds in the window as it shows page now.
  std::vector<Heard> ReadPage(int page) {
    form_->PageControl->setCurrentIndex(page);
    return ReadWindow();
  }

  std::vector<Heard> ReadWindow() {
    if (!form_->isVisible()) {
      form_->show();
      // The keyboard, as a window manager gives it (there is none on this
      // server).
      QApplication::setActiveWindow(form_.get());
      EXPECT_EQ(QApplication::activeWindow(), form_.get());
    }
    QCoreApplication::processEvents();
    const std::string name = appName_;
    return OffThread<std::vector<Heard>>([name] {
      std::vector<Heard> heard;
      const auto app = Take(FindProgram(name));
      if (!app) throw std::runtime_error("the program never showed up on the AT-SPI desktop");
      atspi_accessible_clear_cache(app.get());
      Walk(app.get(), 0, heard);
      return heard;
    });
  }

  static inline std::string appName_;
  WindowBench bench_;
  std::unique_ptr<TKORAPCForm> form_;
};

// What a reader passes over without a word: the window and the panes that
// hold the controls (the tab widget takes the focus for its tab list).
bool IsContainer(const Heard& h) {
  return h.role == ATSPI_ROLE_FILLER || h.role == ATSPI_ROLE_PANEL || h.role == ATSPI_ROLE_FRAME ||
         h.role == ATSPI_ROLE_DIALOG;
}

struct Expected {
  const char* name;
  AtspiRole role;
};

struct PageRow {
  const char* id;
  int page;
  std::vector<Expected> controls;
  const char* listLabel = nullptr;  // what the page's drop-down list is labelled by
};

void PrintTo(const PageRow& row, std::ostream* os) { *os << row.id; }

const PageRow kPages[] = {
    {"PowerOn",
     0,
     {{"Edit Power On Value", ATSPI_ROLE_PUSH_BUTTON},
      {"Power On Values", ATSPI_ROLE_TABLE},
      {"Set Power On Values", ATSPI_ROLE_PUSH_BUTTON}}},
    {"AutoSelections",
     1,
     {{"Open Auto Selection File", ATSPI_ROLE_PUSH_BUTTON},
      {"Save Auto Selections", ATSPI_ROLE_PUSH_BUTTON},
      {"Edit Auto Selection", ATSPI_ROLE_PUSH_BUTTON},
      {"Auto Selections", ATSPI_ROLE_TABLE},
      {"Set Auto Selections", ATSPI_ROLE_PUSH_BUTTON}}},
    {"Settings", 2, {{"Serial COM Port:", ATSPI_ROLE_LABEL}}, "Serial COM Port:"},
    {"History",
     3,
     {{"Recorded Uploads", ATSPI_ROLE_TABLE},
      {"Upload Details", ATSPI_ROLE_TEXT},
      {"Save Report…", ATSPI_ROLE_PUSH_BUTTON}}},
};

class AtspiPageTest : public AtspiTest, public ::testing::WithParamInterface<PageRow> {};

TEST_P(AtspiPageTest, EveryControlIsAnnouncedByNameAndEveryFieldByItsLabel) {
  const PageRow& row = GetParam();
  const std::vector<Heard> heard = ReadPage(row.page);
  ASSERT_FALSE(heard.empty());
  for (const Expected& want : row.controls) {
    bool found = false;
    for (const Heard& h : heard) found = found || (h.name == want.name && h.role == want.role);
    EXPECT_TRUE(found) << "no " << Describe(want.role, want.name);
  }
  if (row.listLabel != nullptr) {
    bool labelled = false;
    for (const Heard& h : heard) {
      labelled = labelled || (h.role == ATSPI_ROLE_COMBO_BOX && h.labelledBy.size() == 1 &&
                              h.labelledBy.front() == row.listLabel);
    }
    EXPECT_TRUE(labelled) << "no list labelled " << row.listLabel;
  }
  for (const Heard& h : heard) {
    if (!h.focusable || IsContainer(h)) continue;
    if (h.role == ATSPI_ROLE_PAGE_TAB_LIST) {
      for (const std::string& tab : h.tabs) EXPECT_FALSE(tab.empty()) << Describe(h);
    } else if (h.role == ATSPI_ROLE_COMBO_BOX || h.role == ATSPI_ROLE_ENTRY) {
      // Read as its value; the label tells what the value is.
      EXPECT_FALSE(h.labelledBy.empty()) << Describe(h) << " has no label";
    } else {
      EXPECT_FALSE(h.name.empty()) << Describe(h) << " has no name";
    }
  }
}

std::string PageName(const ::testing::TestParamInfo<PageRow>& info) { return info.param.id; }

INSTANTIATE_TEST_SUITE_P(Pages, AtspiPageTest, ::testing::ValuesIn(kPages), PageName);

// The one object a reader is told has the focus.
std::string Focused(const std::vector<Heard>& heard) {
  std::string focused;
  for (const Heard& h : heard) {
    if (h.focused && !IsContainer(h)) {
      EXPECT_TRUE(focused.empty()) << "both " << focused << " and " << Describe(h);
      focused = Describe(h);
    }
  }
  return focused;
}

TEST_F(AtspiTest, TabMovesOnFromTheHistoryListThroughItsTextToItsButtons) {
  ReadPage(3);
  THistoryPage* history = form_->HistoryPage1;
  history->sgHistory->selectRow(0);
  ASSERT_TRUE(history->btnSaveReport->isEnabled());
  history->sgHistory->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Focused(ReadWindow()), "table \"Recorded Uploads\"");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(ReadWindow()), "text \"Upload Details\"");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(ReadWindow()), "push button \"Save Report…\"");
}

}  // namespace

// A private X server, runtime folder and D-Bus session for the whole run, set
// up before Qt starts, as Qt's AT-SPI bridge finds its bus as it starts.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const TempDir runtime;  // 0700, as a runtime folder must be
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<PrivateSessionBus> bus;
  try {
    server = std::make_unique<XvfbServer>();
    ::setenv("DISPLAY", server->Display().c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");  // found through the private session
    bus = std::make_unique<PrivateSessionBus>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // Qt speaks AT-SPI without waiting for a screen reader to ask for it.
  ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
  // Qt's own event loop rather than GLib's: libatspi's connection, attached
  // to GLib's default context, is then served only by its reading thread.
  ::setenv("QT_NO_GLIB", "1", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
