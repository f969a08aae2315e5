#include "settings/settingspage.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "machine/koraglobals.h"

namespace {

std::vector<PortEntry> TwoPorts() { return {{"/dev/ttyS0", "built-in"}, {"/dev/ttyUSB0", ""}}; }

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override { ChosenComPort.clear(); }
};

// A screen reader says "Serial COM Port:" before the port, every control a
// user can reach has a name, and Tab goes round the page in the order of its
// row: the list, then the buttons beside it, left to right.
TEST_F(SettingsPageTest, TheListIsLabelledEveryControlNamedAndTabGoesRoundInRowOrder) {
  TSettingsPage page(TwoPorts, "COM1");
  QPushButton* first = page.AddButtonBesideList("Network Port…");
  QPushButton* second = page.AddButtonBesideList("Test");
  page.resize(540, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  EXPECT_EQ(page.Label2->buddy(), page.cbComPort);
  EXPECT_EQ(page.Label2->text(), "Serial COM Port:");
  // Linux readers take a list's name from the label related to it.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.cbComPort);
  ASSERT_NE(list, nullptr);
  const auto labels = list->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->object(), page.Label2);
  EXPECT_EQ(page.cbComPort->accessibleName(), "Serial COM Port:");
  for (QWidget* control : page.findChildren<QWidget*>()) {
    if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(&page)) {
      EXPECT_FALSE(AccessibleName(control).isEmpty()) << control->metaObject()->className();
    }
  }
  EXPECT_EQ(AccessibleName(first), "Network Port…");

  // Beside the list, in the row; the first within the rule's width.
  EXPECT_EQ(first->y(), page.cbComPort->y());
  EXPECT_GT(first->x(), page.cbComPort->geometry().right());
  EXPECT_LE(first->geometry().right(), page.Bevel1->geometry().right());
  EXPECT_GT(second->x(), first->geometry().right());

  page.cbComPort->setFocus();
  ASSERT_TRUE(page.cbComPort->hasFocus());
  const std::vector<QWidget*> round = {first, second, page.cbComPort, first};
  for (QWidget* next : round) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << AccessibleName(next).toStdString();
  }
}

// An entry added from outside (a port the lister does not know) is listed
// with its tooltip, chosen and published as a pick by the user is; one
// already listed is chosen where it is.
TEST_F(SettingsPageTest, ChoosingAPortListsItWithItsTooltipAndPublishesIt) {
  TSettingsPage page(TwoPorts, "/dev/ttyS0");
  page.cbComPortChange();
  ASSERT_EQ(ChosenComPort, "/dev/ttyS0");

  const struct {
    PortEntry port;
    int index;
    int count;
    QString tip;
  } cases[] = {
      {{"rfc2217://lab-7:4001", "Network serial port"}, 2, 3, "Network serial port"},
      {{"/dev/ttyUSB0", "ignored"}, 1, 3, ""},
      {{"rfc2217://lab-7:4001", ""}, 2, 3, "Network serial port"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page.ChoosePort(c.port), c.index) << c.port.name.toStdString();
    EXPECT_EQ(page.cbComPort->count(), c.count) << c.port.name.toStdString();
    EXPECT_EQ(page.cbComPort->currentIndex(), c.index);
    EXPECT_EQ(page.cbComPort->itemData(c.index, Qt::ToolTipRole).toString(), c.tip);
    EXPECT_EQ(ChosenComPort, c.port.name.toStdString());
    EXPECT_EQ(page.ChosenPortName(), c.port.name);
  }
}

}  // namespace
