// The "Network Port" dialog of the Settings tab: the host, the port number
// and the protocol of a port on a serial server.
#pragma once

#include <QDialog>
#include <optional>

#include "device/networkportname.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TNetworkPortDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TNetworkPortDialog(QWidget* parent = nullptr);

  // The port as entered; nothing while the host is empty or not a host
  // name, an IPv4 address or an IPv6 address (brackets may be left out).
  std::optional<NetworkPortName> Port() const;

  // OK: taken only with a sound port; otherwise lblProblem says what is
  // wrong and the dialog stays.
  void btnOKClick();

  QLineEdit* txtHost = nullptr;       // "Host:"
  QSpinBox* txtPortNumber = nullptr;  // "Port number:", 1 to 65535
  QComboBox* cbProtocol = nullptr;    // "Protocol:": "RFC 2217", "Raw TCP"
  QLabel* lblProblem = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};
