// Every page and dialog as assistive technology sees it, through QAccessible
// (offscreen): each control the Tab key reaches has a role and a name, each
// field is labelled by its label, each label with a buddy points at a control
// of its window, and Tab goes round the controls in the order of the layout
// and comes back to the first.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/korapc.h"
#include "autoselect/autoselecteditorform.h"
#include "autoselect/tautoselect.h"
#include "historyview/historypage.h"
#include "poweron/poeditorform.h"
#include "poweron/tpoweron.h"
#include "support/windowbench.h"
#include "ui/upload/koraprogressform.h"

namespace {

std::string Describe(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

// What the window's user can reach with Tab, in the order of reading: by
// top edge, then by left edge.
std::vector<QWidget*> TabStops(QWidget& window) {
  std::vector<QWidget*> stops;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->window() != &window || !w->isVisible() || !w->isEnabled()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() != nullptr) continue;
    stops.push_back(w);
  }
  const auto place = [&window](const QWidget* w) { return w->mapTo(&window, QPoint(0, 0)); };
  std::stable_sort(stops.begin(), stops.end(), [&](const QWidget* a, const QWidget* b) {
    const QPoint pa = place(a);
    const QPoint pb = place(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return stops;
}

// The labels a reader announces before the control (the labelled-by
// relation it reads over AT-SPI), by their text.
QStringList LabelsOf(QWidget* w) {
  QStringList labels;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  if (iface == nullptr) return labels;
  for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
    if (other != nullptr) labels << other->text(QAccessible::Name);
  }
  return labels;
}

void ExpectNamed(QWidget& window, const std::string& where) {
  for (QWidget* w : TabStops(window)) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(iface, nullptr) << where << ": " << Describe(w);
    EXPECT_NE(iface->role(), QAccessible::NoRole) << where << ": " << Describe(w);
    EXPECT_NE(iface->role(), QAccessible::Client) << where << ": " << Describe(w);
    if (iface->role() == QAccessible::PageTabList) {
      // A tab list is read as its tabs.
      for (int i = 0; i < iface->childCount(); ++i) {
        EXPECT_FALSE(iface->child(i)->text(QAccessible::Name).isEmpty())
            << where << ": tab " << i << " of " << Describe(w);
      }
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
      // A field is read as its label and its value.
      const QStringList labels = LabelsOf(w);
      EXPECT_TRUE(!labels.isEmpty() && !labels.front().isEmpty())
          << where << ": no label for " << Describe(w);
    } else {
      EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << where << ": " << Describe(w);
    }
  }
}

void ExpectLabelsTied(QWidget& window, const std::string& where) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->window() != &window || !label->isVisible()) continue;
    const std::string text = label->text().toStdString();
    if (QWidget* buddy = label->buddy()) {
      EXPECT_EQ(buddy->window(), &window) << where << ": label " << text;
      EXPECT_TRUE(buddy->isVisible()) << where << ": label " << text;
      EXPECT_TRUE(LabelsOf(buddy).contains(label->text())) << where << ": label " << text;
    } else {
      // A caption that ends in a colon names the field beside it.
      EXPECT_FALSE(label->text().endsWith(':')) << where << ": label " << text << " has no buddy";
    }
  }
}

// Tab from the first stop visits every stop in reading order and comes back.
void ExpectTabGoesRound(QWidget& window, const std::string& where) {
  const std::vector<QWidget*> stops = TabStops(window);
  if (stops.empty()) return;
  stops.front()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), stops.front()) << where;
  std::vector<std::string> expected;
  std::vector<std::string> visited;
  for (std::size_t i = 1; i <= stops.size(); ++i) {
    expected.push_back(Describe(stops[i % stops.size()]));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    visited.push_back(now != nullptr ? Describe(now) : "(nothing)");
  }
  EXPECT_EQ(visited, expected) << where;
}

void ExpectAccessible(QWidget& window, const std::string& where) {
  QCoreApplication::processEvents();
  ExpectNamed(window, where);
  ExpectLabelsTied(window, where);
  ExpectTabGoesRound(window, where);
}

// The window's services and record, and what the editors edit.
struct Bench : WindowBench {
  TPowerOn values;
  TAutoSelect entry;
};

struct WindowRow {
  const char* id;
  // Builds the window (not yet shown).
  std::function<std::unique_ptr<QWidget>(Bench&)> build;
  // Brings the window into each of its states in turn, calling check in each.
  std::function<void(QWidget&, const std::function<void(const std::string&)>&)> states =
      [](QWidget&, const auto& check) { check(""); };
};

void PrintTo(const WindowRow& row, std::ostream* os) { *os << row.id; }

std::unique_ptr<QWidget> MainWindow(Bench& bench, int page) {
  auto form = std::make_unique<TKORAPCForm>(bench.services, nullptr, bench.ports);
  form->PageControl->setCurrentIndex(page);
  return form;
}

const WindowRow kWindows[] = {
    {"PowerOnPage", [](Bench& b) { return MainWindow(b, 0); }},
    {"AutoSelectionsPage", [](Bench& b) { return MainWindow(b, 1); }},
    {"SettingsPage", [](Bench& b) { return MainWindow(b, 2); }},
    {"HistoryPage", [](Bench& b) { return MainWindow(b, 3); },
     [](QWidget& w, const auto& check) {
       // With the record selected, its four buttons take part as well.
       auto& form = static_cast<TKORAPCForm&>(w);
       form.HistoryPage1->sgHistory->selectRow(0);
       ASSERT_TRUE(form.HistoryPage1->btnSaveReport->isEnabled());
       check("");
     }},
    {"PowerOnEditor", [](Bench& b) { return std::make_unique<TPOEditor>(b.values, 14, nullptr); }},
    {"AutoEditor",
     [](Bench& b) { return std::make_unique<TAutoSelectEditor>(nullptr, b.entry, 1, b.services); },
     [](QWidget& w, const auto& check) {
       auto& editor = static_cast<TAutoSelectEditor&>(w);
       for (int type = 0; type < TAutoSelectEditor::TypeCount; ++type) {
         editor.cbType->setCurrentIndex(type);
         editor.cbTypeChange();
         QTabWidget* tabs = editor.innerTabs(type);
         for (int tab = 0; tab < tabs->count(); ++tab) {
           tabs->setCurrentIndex(tab);
           check("type " + std::to_string(type) + ", tab " + std::to_string(tab));
         }
       }
     }},
    {"ProgressWindow",
     [](Bench&) { return std::make_unique<TKORAProgress>(nullptr, 20, "Sending Auto Setups..."); }},
};

class AccessibilityTest : public ::testing::TestWithParam<WindowRow> {};

TEST_P(AccessibilityTest, EveryControlIsNamedLabelledAndReachedByTab) {
  Bench bench;
  const WindowRow& row = GetParam();
  std::unique_ptr<QWidget> window = row.build(bench);
  window->show();
  // The keyboard, as a window manager gives it to a window it shows.
  QApplication::setActiveWindow(window.get());
  ASSERT_EQ(QApplication::activeWindow(), window.get());
  row.states(*window, [&](const std::string& state) {
    ExpectAccessible(*window, std::string(row.id) + (state.empty() ? "" : ", " + state));
  });
  window->close();
  EXPECT_TRUE(bench.fakes.messages.messages.empty());
}

std::string RowName(const ::testing::TestParamInfo<WindowRow>& info) { return info.param.id; }

INSTANTIATE_TEST_SUITE_P(Windows, AccessibilityTest, ::testing::ValuesIn(kWindows), RowName);

}  // namespace
