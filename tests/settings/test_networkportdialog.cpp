// The Network Port dialog: what it makes of the host, the port number and
// the protocol, and an OK that is refused until the host is sound.
#include "settings/networkportdialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

TEST(NetworkPortDialog, MakesTheNameFromTheFieldsAndTakesOkOnlyForASoundHost) {
  const struct {
    const char* host;
    int port;
    int protocol;      // 0 RFC 2217, 1 raw TCP
    const char* name;  // "" when refused
  } cases[] = {
      {"lab-a", 2001, 0, "rfc2217://lab-a:2001"},
      {" 192.168.1.20 ", 4001, 1, "tcp://192.168.1.20:4001"},
      {"fd00::7", 2001, 0, "rfc2217://[fd00::7]:2001"},
      {"[::1]", 2002, 1, "tcp://[::1]:2002"},
      {"", 2001, 0, ""},
      {"lab a", 2001, 0, ""},
      {"lab-a:2001", 2001, 0, ""},
  };
  for (const auto& c : cases) {
    TNetworkPortDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.txtHost, c.host);
    dialog.txtPortNumber->setValue(c.port);
    dialog.cbProtocol->setCurrentIndex(c.protocol);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    const std::string expected = c.name;
    EXPECT_EQ(dialog.result() == QDialog::Accepted, !expected.empty()) << c.host;
    EXPECT_EQ(dialog.Port() ? dialog.Port()->Text() : "", expected) << c.host;
    EXPECT_EQ(dialog.lblProblem->text().isEmpty(), !expected.empty()) << c.host;
  }
}

}  // namespace
