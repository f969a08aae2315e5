#include "settings/networkportdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/dialogbuttons.h"

TNetworkPortDialog::TNetworkPortDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("NetworkPortDialog");
  setWindowTitle("Network Port");

  txtHost = new QLineEdit(this);
  txtHost->setObjectName("txtHost");
  txtHost->setMaxLength(253);
  txtPortNumber = new QSpinBox(this);
  txtPortNumber->setObjectName("txtPortNumber");
  txtPortNumber->setRange(1, 65535);
  txtPortNumber->setValue(2001);  // ser2net's customary first port
  cbProtocol = new QComboBox(this);
  cbProtocol->setObjectName("cbProtocol");
  cbProtocol->addItems({"RFC 2217", "Raw TCP"});
  lblProblem = new QLabel(this);
  lblProblem->setObjectName("lblProblem");
  lblProblem->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow("&Host:", txtHost);
  form->addRow("&Port number:", txtPortNumber);
  form->addRow("P&rotocol:", cbProtocol);
  // Each field is named by its label for a screen reader.
  txtHost->setAccessibleName("Host:");
  txtPortNumber->setAccessibleName("Port number:");
  cbProtocol->setAccessibleName("Protocol:");

  MakeOkCancelButtons(*this, btnOK, btnCancel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(lblProblem);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &TNetworkPortDialog::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<NetworkPortName> TNetworkPortDialog::Port() const {
  std::string host = txtHost->text().trimmed().toStdString();
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  const std::string scheme = cbProtocol->currentIndex() == 1 ? "tcp://" : "rfc2217://";
  return ParseNetworkPortName(scheme + host + ":" + std::to_string(txtPortNumber->value())).name;
}

void TNetworkPortDialog::btnOKClick() {
  if (Port()) {
    accept();
    return;
  }
  lblProblem->setText(txtHost->text().trimmed().isEmpty()
                          ? "Give the serial server's host name or address."
                          : "\"" + txtHost->text().trimmed() +
                                "\" is no host name, IPv4 address or IPv6 address.");
  txtHost->setFocus();
}
