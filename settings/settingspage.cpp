#include "settings/settingspage.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <algorithm>

#include "machine/koraglobals.h"
#include "ui/uifont.h"
#include "ui/upload/koraprogressform.h"

namespace {

// Beside each port entry's text: Qt::UserRole holds whether it is missing.
constexpr int kSerialNumberRole = Qt::UserRole + 1;
constexpr int kStableNameRole = Qt::UserRole + 2;

// The layout as drawn, in pixels at 8-point Tahoma.
constexpr int kListLeft = 160;
constexpr int kListWidth = 161;
constexpr int kRuleLeft = 8;
constexpr int kRuleWidth = 519;
constexpr int kGap = 8;  // between the list and a button beside it, and between buttons

// An upload's progress window exists from just after the port is opened until
// the upload is over.
TKORAProgress* RunningUpload() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* progress = qobject_cast<TKORAProgress*>(w)) return progress;
  }
  return nullptr;
}

}  // namespace

TSettingsPage::TSettingsPage(PortLister lister, QString savedPort, QWidget* parent)
    : QWidget(parent), lister_(std::move(lister)), savedPort_(std::move(savedPort)) {
  // Listing the ports walks every tty the system has (about 12 ms); it runs
  // beside the building of the other pages instead of before the first paint.
  if (!lister_) {
    firstScan_ = std::async(std::launch::async, &PortList::PresentPorts);
    lister_ = &PortList::PresentPorts;
  }
  setObjectName("SettingsPage1");
  scale_ = KoraUiScale(font());

  Label3 = new QLabel("Communications", this);
  Label3->setObjectName("Label3");
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Label3->setGeometry(Scaled(8), Scaled(12), Scaled(129), Scaled(21));

  Label2 = new QLabel("Serial COM Port:", this);
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2->setGeometry(Scaled(24), Scaled(52), Scaled(129), Scaled(21));

  cbComPort = new QComboBox(this);
  cbComPort->setObjectName("cbComPort");
  cbComPort->setEditable(false);
  cbComPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbComPort->setGeometry(Scaled(kListLeft), Scaled(52), Scaled(kListWidth),
                         std::max(Scaled(21), cbComPort->sizeHint().height()));
  // A screen reader says the label before the port chosen.
  Label2->setBuddy(cbComPort);
  cbComPort->setAccessibleName(Label2->text());

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(Scaled(kRuleLeft), Scaled(100), Scaled(kRuleWidth), 3);

  if (!firstScan_.valid()) {
    FillPortList(PortList::WithSavedPort(lister_(), savedPort_));
    SelectSavedPort();
  }
  connect(cbComPort, &QComboBox::currentIndexChanged, this, [this] {
    cbComPortChange();
    DropMissingPorts();
  });
}

TSettingsPage::~TSettingsPage() = default;

int TSettingsPage::Scaled(int designPixels) const {
  return static_cast<int>(designPixels * scale_ + 0.5);
}

void TSettingsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The rule stretches with the page, keeping its left and right margins.
  Bevel1->setGeometry(Scaled(kRuleLeft), Scaled(100), std::max(0, width() - 2 * Scaled(kRuleLeft)),
                      3);
}

void TSettingsPage::JoinFirstScan() {
  if (!firstScan_.valid()) return;
  const QSignalBlocker quiet(cbComPort);  // published by the caller, as at start
  FillPortList(PortList::WithSavedPort(firstScan_.get(), savedPort_));
  SelectSavedPort();
}

void TSettingsPage::ShowFirstScan() {
  if (!firstScan_.valid()) return;
  JoinFirstScan();
  cbComPortChange();
}

void TSettingsPage::FillPortList(const std::vector<PortEntry>& ports) {
  cbComPort->clear();
  for (const PortEntry& port : ports) AppendPort(port);
  FitPortListWidth();
}

void TSettingsPage::AppendPort(const PortEntry& port) {
  cbComPort->addItem(port.name, port.missing);
  const int item = cbComPort->count() - 1;
  cbComPort->setItemData(item, port.serialNumber, kSerialNumberRole);
  cbComPort->setItemData(item, port.stableName, kStableNameRole);
  const QString tip = PortList::ToolTip(port);
  if (!tip.isEmpty()) cbComPort->setItemData(item, tip, Qt::ToolTipRole);
}

PortEntry TSettingsPage::PortAt(int index) const {
  if (index < 0 || index >= cbComPort->count()) return {};
  return {cbComPort->itemText(index), QString(), cbComPort->itemData(index).toBool(),
          cbComPort->itemData(index, kSerialNumberRole).toString(),
          cbComPort->itemData(index, kStableNameRole).toString()};
}

void TSettingsPage::FitPortListWidth() {
  // Device paths are longer than the COM names the layout was drawn for (the
  // virtual KORA-1's is /run/user/1000/ttyKORA1): the list grows until its
  // longest entry shows whole, at most to the rule's right end less the
  // buttons beside it.
  int widest = 0;
  for (int i = 0; i < cbComPort->count(); ++i) {
    widest = std::max(widest, cbComPort->fontMetrics().horizontalAdvance(cbComPort->itemText(i)));
  }
  int buttons = 0;
  for (const QPushButton* button : buttons_) buttons += Scaled(kGap) + button->width();
  QStyleOptionComboBox option;
  option.initFrom(cbComPort);
  option.rect = QRect(0, 0, Scaled(kListWidth), cbComPort->height());
  const int field =
      cbComPort->style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cbComPort)
          .width();
  const int widestAllowed =
      std::max(Scaled(kListWidth), Scaled(kRuleLeft + kRuleWidth - kListLeft) - buttons);
  const int width =
      std::clamp(widest + Scaled(kListWidth) - field, Scaled(kListWidth), widestAllowed);
  cbComPort->resize(width, cbComPort->height());

  int left = cbComPort->geometry().right() + 1;
  for (QPushButton* button : buttons_) {
    left += Scaled(kGap);
    button->move(left, cbComPort->y());
    left += button->width();
  }
}

QPushButton* TSettingsPage::AddButtonBesideList(const QString& caption) {
  auto* button = new QPushButton(caption, this);
  button->setAccessibleName(caption);
  button->resize(std::max(button->sizeHint().width(), Scaled(75)), cbComPort->height());
  // Tab goes from the list through its buttons, left to right.
  QWidget::setTabOrder(buttons_.empty() ? static_cast<QWidget*>(cbComPort) : buttons_.back(),
                       button);
  buttons_.push_back(button);
  FitPortListWidth();
  button->show();
  return button;
}

int TSettingsPage::ChoosePort(const PortEntry& port) {
  int index = cbComPort->findText(port.name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    const QSignalBlocker quiet(cbComPort);
    AppendPort(port);
    FitPortListWidth();
    index = cbComPort->count() - 1;
  }
  // Published, and a port that went away dropped, as for a pick by the user.
  if (cbComPort->currentIndex() == index) {
    cbComPortChange();
  } else {
    cbComPort->setCurrentIndex(index);
  }
  return index;
}

void TSettingsPage::RefreshPortList() {
  // The first list comes first, and is published as at start.
  ShowFirstScan();
  if (TKORAProgress* upload = RunningUpload()) {
    // The upload's worker owns the port; scanning now would stall the
    // progress window. Once, however many changes come meanwhile.
    if (!refreshWaitsForUpload_) {
      refreshWaitsForUpload_ = true;
      connect(upload, &QObject::destroyed, this, [this] {
        refreshWaitsForUpload_ = false;
        QTimer::singleShot(0, this, &TSettingsPage::RefreshPortList);
      });
    }
    return;
  }
  const PortEntry chosen = PortAt(cbComPort->currentIndex());
  const std::vector<PortEntry> ports = PortList::Refreshed(lister_(), savedPort_, chosen);

  bool same = static_cast<int>(ports.size()) == cbComPort->count();
  for (int i = 0; same && i < cbComPort->count(); ++i) {
    const PortEntry shown = PortAt(i);
    const PortEntry& now = ports[static_cast<std::size_t>(i)];
    same = shown.name == now.name && shown.missing == now.missing &&
           shown.stableName == now.stableName && shown.serialNumber == now.serialNumber;
  }
  if (same) return;  // a popup the user has open stays as it is

  {
    const QSignalBlocker quiet(cbComPort);  // the choice itself does not change
    FillPortList(ports);
    // The chosen adapter by its stable name where it has one: after a replug
    // it may be another ttyUSB number, and its old number another adapter.
    cbComPort->setCurrentIndex(-1);
    for (int i = 0; !chosen.name.isEmpty() && i < cbComPort->count(); ++i) {
      const PortEntry entry = PortAt(i);
      if (chosen.stableName.isEmpty() ? entry.name == chosen.name
                                      : entry.stableName == chosen.stableName) {
        cbComPort->setCurrentIndex(i);
        break;
      }
    }
    if (chosen.name.isEmpty()) SelectSavedPort();
  }
  // The first port to appear in an empty list is a new choice, and the chosen
  // adapter may have come back under another name.
  if (chosen.name.isEmpty() || cbComPort->currentText() != chosen.name) cbComPortChange();
}

void TSettingsPage::DropMissingPorts() {
  // A port that went away is kept only while it is the one chosen.
  const QSignalBlocker quiet(cbComPort);
  for (int i = cbComPort->count() - 1; i >= 0; --i) {
    if (i != cbComPort->currentIndex() && cbComPort->itemData(i).toBool()) cbComPort->removeItem(i);
  }
}

void TSettingsPage::SelectSavedPort() {
  // The saved name, a device path or a stable name, must match byte for
  // byte; otherwise the first entry.
  const QSignalBlocker quiet(cbComPort);  // choosing here does not publish by itself
  cbComPort->setCurrentIndex(-1);
  for (int i = 0; i < cbComPort->count(); ++i) {
    if (PortList::IsNamedBy(PortAt(i), savedPort_)) cbComPort->setCurrentIndex(i);
  }
  if (cbComPort->currentIndex() < 0 && cbComPort->count() > 0) cbComPort->setCurrentIndex(0);
}

QString TSettingsPage::ChosenPortName() const {
  return PortList::SavedName(PortAt(cbComPort->currentIndex()));
}

void TSettingsPage::cbComPortChange() {
  if (cbComPort->currentIndex() < 0) return;
  // An adapter by its stable name: an upload then opens the adapter chosen
  // even when it and another swapped numbers since the list was drawn, and
  // fails to open, rather than programming another instrument, once it is
  // gone and another took its number.
  ChosenComPort = ChosenPortName().toLocal8Bit().toStdString();
}
