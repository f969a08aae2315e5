// The user's flows with the keyboard alone, on the real main window
// (offscreen): every key goes to the widget that has the focus, as a real
// keyboard's do, and the dialogs are answered with keys from inside their
// modal loops. Choosing a port, editing a power-on value and uploading it,
// composing an auto selection, and saving a report.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>

#include "app/korapc.h"
#include "autoselect/autoselecteditorform.h"
#include "autoselect/autoselectframe.h"
#include "machine/koraglobals.h"
#include "poweron/poeditorform.h"
#include "poweron/poframe.h"
#include "support/e2esupport.h"
#include "support/windowbench.h"

namespace {

// A key pressed with the focus where it is.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "nothing has the focus";
  QTest::keyClick(focus, key, modifiers);
}

std::string FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus->objectName().toStdString() : "(nothing)";
}

// Gives window the keyboard as a window manager does when it shows or
// closes a dialog (the offscreen platform has none); the window gives the
// focus to its focus widget, or the first in its Tab order. The test fails
// when the focus is not inside window then.
bool GiveKeyboardTo(QWidget& window) {
  QApplication::setActiveWindow(&window);
  if (window.isAncestorOf(QApplication::focusWidget())) return true;
  ADD_FAILURE() << "the window has not got the keyboard; the focus is on " << FocusName();
  return false;
}

// The same for a dialog, which is closed when the keyboard does not reach it,
// so that no key meant for it goes elsewhere.
bool KeysReach(QDialog& dialog) {
  if (GiveKeyboardTo(dialog)) return true;
  dialog.reject();
  return false;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.ports = [] {
      return std::vector<PortEntry>{{"/dev/ttyS0", "built-in"}, {"/dev/ttyUSB0", "FT232R"}};
    };
    form = std::make_unique<TKORAPCForm>(bench.services, nullptr, bench.ports);
    form->show();
    ASSERT_TRUE(GiveKeyboardTo(*form));
    // Where the focus is when the window opens on the Power On tab.
    form->PageControl->tabBar()->setFocus(Qt::TabFocusReason);
  }

  void BackToTheWindow() { ASSERT_TRUE(GiveKeyboardTo(*form)); }

  // Ctrl+Tab until page index shows, then Tab into it.
  void GoToPage(int index) {
    for (int i = 0; i < 4 && form->PageControl->currentIndex() != index; ++i) {
      Press(Qt::Key_Tab, Qt::ControlModifier);
    }
    ASSERT_EQ(form->PageControl->currentIndex(), index);
    Press(Qt::Key_Tab);
  }

  WindowBench bench;
  std::unique_ptr<TKORAPCForm> form;
};

TEST_F(KeyboardTest, ChoosingAPort) {
  ASSERT_EQ(ChosenComPort, "/dev/ttyS0");
  GoToPage(2);
  EXPECT_EQ(FocusName(), "cbComPort");
  Press(Qt::Key_Down);
  EXPECT_EQ(ChosenComPort, "/dev/ttyUSB0");
}

TEST_F(KeyboardTest, EditingAPowerOnValueAndUploadingIt) {
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "tbEdit");
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "sgPowerOn");
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);  // row 3, "ECG Axis"
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(FocusName(), "tbEdit");
  const auto edited = e2e::AnswerModal<TPOEditor>([](TPOEditor& editor) {
    if (!KeysReach(editor)) return;
    EXPECT_EQ(FocusName(), "cbPOValue");
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);  // OK, the default button
  });
  Press(Qt::Key_Space);
  ASSERT_TRUE(*edited);
  EXPECT_EQ(form->POMain1->Values().GetValue(2), e2e::kPowerOnDefaults[2] + 1);

  // The window manager gives the window back the keyboard, and the window
  // gives it to the button that opened the editor; on to "Set Power On Values".
  BackToTheWindow();
  EXPECT_EQ(FocusName(), "tbEdit");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "btnSetPowerOn");
  Press(Qt::Key_Space);
  EXPECT_TRUE(form->POMain1->LastUpload().completed);
  EXPECT_NE(bench.fakes.port.written.find("A288D1R"), std::string::npos);  // ECG Axis, value 1
}

TEST_F(KeyboardTest, ComposingAnAutoSelection) {
  GoToPage(1);
  EXPECT_EQ(FocusName(), "tbOpen");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "tbEdit");
  const auto composed = e2e::AnswerModal<TAutoSelectEditor>([](TAutoSelectEditor& editor) {
    if (!KeysReach(editor)) return;
    EXPECT_EQ(FocusName(), "txtName");
    QTest::keyClicks(QApplication::focusWidget(), "KEYS ONLY");
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "cbType");
    Press(Qt::Key_Down);  // "Arrhythmia Simulation"
    EXPECT_EQ(editor.PageControlType->currentIndex(), 1);
    Press(Qt::Key_Tab);  // its tab bar
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "cbArrhythmia");
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
  });
  Press(Qt::Key_Space);
  ASSERT_TRUE(*composed);
  const TAutoSelect& entry = form->AutoSelectMain1->AutoSelections().front();
  EXPECT_EQ(entry.GetName(), "KEYS ONLY");
  EXPECT_EQ(entry.KeyCount(), 1u);
}

TEST_F(KeyboardTest, SavingAReport) {
  TempDir out;
  bench.fakes.files.answers.push_back(out.File("report.pdf"));
  GoToPage(3);
  EXPECT_EQ(FocusName(), "sgHistory");
  Press(Qt::Key_Space);  // selects the line the focus is on
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "txtDetails");
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "btnSaveReport");
  Press(Qt::Key_Space);
  EXPECT_EQ(TempDir::ReadAll(out.File("report.pdf")).substr(0, 5), "%PDF-");
  EXPECT_TRUE(bench.fakes.messages.messages.empty());
}

}  // namespace
