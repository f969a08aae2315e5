#include "app/korapc.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "autoselect/autoselectframe.h"
#include "common/settingsfile.h"
#include "historyview/historypage.h"
#include "machine/koraglobals.h"
#include "poweron/poframe.h"
#include "settings/settingspage.h"
#include "ui/uifont.h"

namespace {

constexpr const char* kSection = "KORAPCForm";
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 600;

QWidget* FillPage(QWidget* page, QWidget* content) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return content;
}

// A page's files in the data folder.
PageSetup PageFiles(std::string dataFilePath) {
  return {GetSettingsFilePath(), std::move(dataFilePath)};
}

}  // namespace

TKORAPCForm::TKORAPCForm(QWidget* parent, PortLister lister, std::unique_ptr<PortWatcher> watcher)
    : TKORAPCForm(std::make_unique<WindowServices>(this), parent, std::move(lister),
                  std::move(watcher)) {}

TKORAPCForm::TKORAPCForm(std::unique_ptr<WindowServices> own, QWidget* parent, PortLister lister,
                         std::unique_ptr<PortWatcher> watcher)
    : TKORAPCForm(own->Get(), parent, std::move(lister), std::move(watcher)) {
  // The services stay where the pages and the runner were given them.
  ownServices_ = std::move(own);
}

TKORAPCForm::TKORAPCForm(Services& services, QWidget* parent, PortLister lister,
                         std::unique_ptr<PortWatcher> watcher)
    : QWidget(parent),
      services_(services),
      uploads_(*this, services_, &CurrentLinkSettings),
      watcher_(std::move(watcher)) {
  if (!lister && !watcher_) watcher_ = std::make_unique<PortWatcher>(PortWatcher::ForThisMachine());

  setObjectName("KORAPCForm");
  setFont(KoraUiFont());

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);

  // The Settings page first: it starts listing the ports, which then runs
  // beside the building of the other pages.
  TabSheet2 = new QWidget(PageControl);
  TabSheet2->setObjectName("TabSheet2");
  const std::string saved =
      SettingsFile(GetSettingsFilePath()).ReadString(kSection, "COMPORT", "COM1");
  SettingsPage1 =
      new TSettingsPage(std::move(lister), QString::fromLocal8Bit(saved.c_str()), TabSheet2);
  FillPage(TabSheet2, SettingsPage1);
  TabSheet3 = new QWidget(PageControl);
  TabSheet3->setObjectName("TabSheet3");
  // The page loads poweron.dat and its grid layout as it is built.
  POMain1 = new TPOMain(PageFiles(GetPowerOnFilePath()), services_, uploads_, TabSheet3);
  FillPage(TabSheet3, POMain1);
  TabSheet1 = new QWidget(PageControl);
  TabSheet1->setObjectName("TabSheet1");
  // The page loads autoselect.asl and its grid layout as it is built.
  AutoSelectMain1 =
      new TAutoSelectMain(PageFiles(GetAutoSelectFilePath()), services_, uploads_, TabSheet1);
  FillPage(TabSheet1, AutoSelectMain1);
  PageControl->addTab(TabSheet3, "Power On");
  PageControl->addTab(TabSheet1, "Auto Selections");
  PageControl->addTab(TabSheet2, "Settings");
  // The record of every upload; what it restores goes into the two pages.
  TabSheet4 = new QWidget(PageControl);
  TabSheet4->setObjectName("TabSheet4");
  HistoryPage1 = new THistoryPage(services_, question_, *POMain1, *AutoSelectMain1, TabSheet4);
  FillPage(TabSheet4, HistoryPage1);
  PageControl->addTab(TabSheet4, "History");
  connect(HistoryPage1, &THistoryPage::Restored, this,
          [this](QWidget* page) { PageControl->setCurrentWidget(page->parentWidget()); });

  // The caption. The desktop knows the program by its desktop file
  // (SetProgramIdentity), not by an application display name, which Qt would
  // append to the title of every dialog and message box.
  setWindowTitle(QString("%1 %2").arg(kora::kVendorName, kora::kProductName));
  LoadWindowSettings();
  // The list is waited for only where the first paint shows it; otherwise
  // right after that paint (paintEvent), and it is published then.
  if (PageControl->currentWidget() == TabSheet2) SettingsPage1->JoinFirstScan();
  if (!SettingsPage1->FirstScanPending()) SettingsPage1->cbComPortChange();
  ServiceCode = kora::kServiceCodeText;

  if (watcher_) {
    connect(watcher_.get(), &PortWatcher::PortsChanged, SettingsPage1,
            &TSettingsPage::RefreshPortList);
  }
}

TKORAPCForm::~TKORAPCForm() {
  // Never painted: the port chosen is still to be saved.
  SettingsPage1->ShowFirstScan();
  SaveWindowSettings();
  delete PageControl;  // the pages, while the services and the runner they hold still live
}

void TKORAPCForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The programming record opens right after the first paint, so that a box
  // saying it cannot be kept stands over the window; whatever asks for it
  // earlier opens it then.
  if (ownServices_ && !historyOpenPosted_) {
    historyOpenPosted_ = true;
    QTimer::singleShot(0, this, [this] { ownServices_->OpenHistory(); });
  }
  if (SettingsPage1->FirstScanPending() && !joinPosted_) {
    joinPosted_ = true;
    QTimer::singleShot(0, SettingsPage1, &TSettingsPage::ShowFirstScan);
  }
}

HistoryStore& TKORAPCForm::History() { return services_.history; }

void TKORAPCForm::LoadWindowSettings() {
  const SettingsFile ini(GetSettingsFilePath());
  const int top = ini.ReadInteger(kSection, "TOP", -1);
  const int left = ini.ReadInteger(kSection, "LEFT", -1);
  const int height = ini.ReadInteger(kSection, "HEIGHT", -1);
  const int width = ini.ReadInteger(kSection, "WIDTH", -1);

  if (height == -1 || width == -1) {
    resize(kDefaultWidth, kDefaultHeight);
  } else {
    resize(width, height);
  }
  if (top == -1 || left == -1) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    move(area.center() - QPoint(this->width() / 2, this->height() / 2));
  } else {
    move(left, top);
  }
  if (ini.ReadInteger(kSection, "WINDOWSTATE", 0) == 2) setWindowState(Qt::WindowMaximized);

  // COMPORT was read as the Settings page was built, which chose it.
  PageControl->setCurrentIndex(ini.ReadInteger(kSection, "ACTIVEPAGE", 0));
}

void TKORAPCForm::SaveWindowSettings() {
  SettingsFile ini(GetSettingsFilePath());
  ini.WriteInteger(kSection, "TOP", y());
  ini.WriteInteger(kSection, "LEFT", x());
  ini.WriteInteger(kSection, "HEIGHT", height());
  ini.WriteInteger(kSection, "WIDTH", width());
  int state = 0;
  if (windowState() & Qt::WindowMinimized) {
    state = 1;
  } else if (windowState() & Qt::WindowMaximized) {
    state = 2;
  }
  ini.WriteInteger(kSection, "WINDOWSTATE", state);
  // By the adapter's stable name where it has one.
  ini.WriteString(kSection, "COMPORT", SettingsPage1->ChosenPortName().toLocal8Bit().toStdString());
  ini.WriteInteger(kSection, "ACTIVEPAGE", PageControl->currentIndex());
}
