// The main window: four tabs, "Power On", "Auto Selections", "Settings" and
// "History".
#pragma once

#include <QWidget>
#include <memory>

#include "app/portwatcher.h"
#include "app/windowservices.h"
#include "machine/portlist.h"
#include "ui/qtmessagesink.h"
#include "ui/qtquestion.h"
#include "ui/upload/uploadrunner.h"

class QTabWidget;
class HistoryStore;
class TAutoSelectMain;
class THistoryPage;
class TPOMain;
class TSettingsPage;

class TKORAPCForm : public QWidget {
  Q_OBJECT

 public:
  // Builds the four pages, sets the caption ("Quorvel KORApc"), restores the
  // window settings from korapc.ini, publishes the chosen port in
  // ChosenComPort and sets ServiceCode. lister gives every list of ports (see
  // TSettingsPage); when it is empty the ports present are listed, the first
  // time on a worker thread while the pages are built, and the list follows
  // the machine through a PortWatcher of its own; unless the Settings page is
  // the one shown, that first list is waited for, shown and published only
  // right after the window's first paint. watcher, when given, is what makes
  // the list be scanned again (taken over). The window builds the program's
  // services (WindowServices) over itself and hands them to the pages, the
  // editors and its one upload runner.
  explicit TKORAPCForm(QWidget* parent = nullptr, PortLister lister = {},
                       std::unique_ptr<PortWatcher> watcher = {});
  // The same with services given instead, as tests give recorders, a fake
  // clock and scripted ports; not owned, must outlive the window.
  TKORAPCForm(Services& services, QWidget* parent = nullptr, PortLister lister = {},
              std::unique_ptr<PortWatcher> watcher = {});

  // Saves the window settings to korapc.ini; the pages then save their own
  // state as they are destroyed, before the services and the runner go.
  ~TKORAPCForm() override;

  // The one upload runner of the program; both pages upload through it, so
  // that only one upload runs at a time.
  UploadRunner& Uploads() { return uploads_; }

  // The programming record of this window's uploads (history.sqlite in the
  // state folder), opened as the window is built; never null. A store that
  // cannot be kept has said so once, over this window.
  HistoryStore& History();

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet3 = nullptr;                // page 0, "Power On"
  TPOMain* POMain1 = nullptr;                  // the power-on page, filling TabSheet3
  QWidget* TabSheet1 = nullptr;                // page 1, "Auto Selections"
  TAutoSelectMain* AutoSelectMain1 = nullptr;  // the auto-selection page, filling TabSheet1
  QWidget* TabSheet2 = nullptr;                // page 2, "Settings"
  TSettingsPage* SettingsPage1 = nullptr;      // the choice of port, filling TabSheet2
  QWidget* TabSheet4 = nullptr;                // page 3, "History"
  THistoryPage* HistoryPage1 = nullptr;        // the recorded uploads, filling TabSheet4

 protected:
  // After the first paint, the first list of ports (see the constructor).
  void paintEvent(QPaintEvent* event) override;

 private:
  // Builds the window's own services and keeps them (delegated to by the
  // first public constructor).
  TKORAPCForm(std::unique_ptr<WindowServices> own, QWidget* parent, PortLister lister,
              std::unique_ptr<PortWatcher> watcher);

  void LoadWindowSettings();
  void SaveWindowSettings();

  // The program's own services, when none were given. The destructor
  // deletes the pages first, so that these outlive everything that uses them.
  std::unique_ptr<WindowServices> ownServices_;
  Services& services_;
  QtQuestion question_{this};  // the History tab's yes/no question, over this window
  UploadRunner uploads_;
  std::unique_ptr<PortWatcher> watcher_;
  bool joinPosted_ = false;
  bool historyOpenPosted_ = false;
};
