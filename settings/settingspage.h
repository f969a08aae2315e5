// The "Settings" page: the choice of the serial port that every upload opens.
// It lists the ports present, follows them as adapters come and go, keeps the
// chosen one chosen, and publishes the choice in ChosenComPort.
#pragma once

#include <QString>
#include <QWidget>
#include <future>
#include <vector>

#include "machine/portlist.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class TSettingsPage : public QWidget {
  Q_OBJECT

 public:
  // lister gives every list of ports; when it is empty the ports present
  // (PortList::PresentPorts) are listed, the first time on a worker thread
  // started here, so that the scan runs while the rest of the window is
  // built; until JoinFirstScan the list then stays empty. savedPort is
  // COMPORT as korapc.ini holds it: a device path or a stable name. With a
  // lister the list is filled at once and savedPort chosen (else the first
  // entry); nothing is published until cbComPortChange.
  TSettingsPage(PortLister lister, QString savedPort, QWidget* parent = nullptr);
  ~TSettingsPage() override;

  // True while the first scan of the ports present has not been shown.
  bool FirstScanPending() const { return firstScan_.valid(); }
  // Waits for the first scan, when one is pending, fills cbComPort from it and
  // chooses the saved port without publishing it.
  void JoinFirstScan();
  // JoinFirstScan, then publishes the choice; nothing when no scan is pending.
  void ShowFirstScan();

  // Publishes the selected port in ChosenComPort: its stable name
  // (/dev/serial/by-id/...) where it has one, else its text; does nothing
  // when no entry is selected.
  void cbComPortChange();

  // Lists the ports again and redraws cbComPort. The chosen entry stays
  // chosen, and stays shown (tooltip "Not present") when it has gone, until
  // the user picks another; when nothing was chosen the saved port or else
  // the first entry is chosen and published. While an upload runs (its
  // TKORAProgress window exists) nothing is scanned: the refresh waits until
  // that window is gone.
  void RefreshPortList();

  // The name korapc.ini keeps for the selected entry (PortList::SavedName);
  // empty when none is selected.
  QString ChosenPortName() const;

  // Places a push button with caption on the row of cbComPort, right of the
  // list and of the buttons added before it, and next after them in the Tab
  // order. The caption is also its accessible name. Owned by the page.
  QPushButton* AddButtonBesideList(const QString& caption);

  // Chooses port as if the user had picked it, and publishes it: an entry
  // already listed under its name is chosen, otherwise port is appended
  // (with PortList::ToolTip as its tooltip) and chosen. A rescan lists what
  // the lister gives; an entry it does not give stays only while chosen,
  // marked "Not present", as a pulled adapter does. Returns its index in
  // cbComPort.
  int ChoosePort(const PortEntry& port);

  QLabel* Label3 = nullptr;  // "Communications"
  QLabel* Label2 = nullptr;  // "Serial COM Port:", the buddy of cbComPort
  QComboBox* cbComPort = nullptr;
  QFrame* Bevel1 = nullptr;  // the rule under the row, as wide as the page

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillPortList(const std::vector<PortEntry>& ports);
  // One entry at the end of cbComPort, with its tooltip; the width is not fitted.
  void AppendPort(const PortEntry& port);
  // The entry at index of cbComPort as it was listed (without its
  // description); an empty entry for an index outside the list.
  PortEntry PortAt(int index) const;
  // Sizes the list to its longest entry and places the buttons beside it.
  void FitPortListWidth();
  void SelectSavedPort();
  void DropMissingPorts();
  int Scaled(int designPixels) const;

  PortLister lister_;
  QString savedPort_;
  double scale_ = 1.0;  // the font's height against the 8-point Tahoma the layout was drawn for
  std::vector<QPushButton*> buttons_;  // beside the list, left to right
  bool refreshWaitsForUpload_ = false;
  std::future<std::vector<PortEntry>> firstScan_;  // the scan of the ports present, until joined
};
