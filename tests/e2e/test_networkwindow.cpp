// The window with instruments behind a serial server: a real ser2net on
// 127.0.0.1 in front of the virtual KORA-1. COMPORT=rfc2217://... is offered
// and chosen on the Settings tab, and "Set Power On Values" programs the
// instrument through it; a port added with "Network Port…" is chosen,
// programs too, and is offered at every start after.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/korapc.h"
#include "common/settingsfile.h"
#include "common/systemclock.h"
#include "device/commportfactory.h"
#include "history/unkepthistorystore.h"
#include "machine/koraglobals.h"
#include "poweron/poframe.h"
#include "services/services.h"
#include "settings/settingspage.h"
#include "support/e2esupport.h"
#include "support/recordingmessagesink.h"
#include "support/scriptedfilepicker.h"
#include "support/ser2nethost.h"
#include "support/tempdir.h"
#include "support/virtualkorahost.h"

namespace {

const std::string kPowerCycle =
    "Switch KORA-1 power OFF, then switch\nback ON for settings to take effect.";

// The instrument holds the default power-on values, one byte per option.
void ExpectDefaultsIn(const VirtualKoraHost& kora) {
  const std::vector<std::uint8_t> memory = kora.Memory();
  ASSERT_EQ(memory.size(), 1024u);
  for (std::size_t option = 0; option < 20; ++option) {
    EXPECT_EQ(memory[static_cast<std::size_t>(e2e::kPowerOnAddresses[option])],
              e2e::kPowerOnDefaults[option])
        << "option " << option;
  }
}

int IndexOf(const QComboBox& list, const std::string& name) {
  return list.findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

TEST(NetworkWindow, AServerPortFromKorapcIniOrTheButtonIsChosenAndProgrammedThrough) {
  const ScopedConfigHome config;  // no port remembered by an earlier run
  VirtualKoraHost kora;
  Ser2netHost server(kora.LinkPath());
  const std::string saved = server.Rfc2217Url();
  ASSERT_TRUE(SettingsFile(GetSettingsFilePath()).WriteString("KORAPCForm", "COMPORT", saved));
  e2e::RealTimeServices real;
  ChosenComPort.clear();
  auto form = std::make_unique<TKORAPCForm>(real.services, nullptr, e2e::TwoPorts("/dev/null"));
  form->show();
  QCoreApplication::processEvents();

  // Offered, with what it is, and chosen.
  TSettingsPage& settings = *form->SettingsPage1;
  const int index = IndexOf(*settings.cbComPort, saved);
  ASSERT_GE(index, 0);
  EXPECT_EQ(settings.cbComPort->currentIndex(), index);
  EXPECT_EQ(settings.cbComPort->itemData(index, Qt::ToolTipRole).toString().toStdString(),
            "serial server at 127.0.0.1:" + std::to_string(server.Rfc2217Port()) + " (RFC 2217)");
  EXPECT_EQ(ChosenComPort, saved);

  TPOMain& power = *form->POMain1;
  QTest::mouseClick(power.btnSetPowerOn, Qt::LeftButton);
  EXPECT_TRUE(power.LastUpload().completed);
  EXPECT_EQ(real.messages.messages,
            (std::vector<RecordedMessage>{{kPowerCycle, "Power On Settings", MessageIcon::None}}));
  ASSERT_TRUE(kora.WaitForLog("X: service mode ended"));
  ExpectDefaultsIn(kora);

  // "Network Port…" with the raw TCP port: chosen, remembered, programmed.
  const std::string added = server.TcpUrl();
  settings.askNetworkPort = [&](QWidget*) { return std::optional<std::string>(added); };
  QTest::mouseClick(settings.btnNetworkPort, Qt::LeftButton);
  EXPECT_EQ(settings.cbComPort->currentText().toStdString(), added);
  EXPECT_EQ(ChosenComPort, added);
  real.messages.messages.clear();
  QTest::mouseClick(power.btnSetPowerOn, Qt::LeftButton);
  EXPECT_TRUE(power.LastUpload().completed);
  ASSERT_EQ(real.messages.messages.size(), 1u);
  EXPECT_EQ(real.messages.messages[0].text, kPowerCycle);
  form->close();
  form.reset();

  // The next start offers the added port, remembered, and chooses it again;
  // with another COMPORT it would still be offered.
  EXPECT_EQ(SettingsFile(GetSettingsFilePath()).ReadString("NETWORKPORTS", "PORT1", ""), added);
  ASSERT_TRUE(SettingsFile(GetSettingsFilePath()).WriteString("KORAPCForm", "COMPORT", ""));
  form = std::make_unique<TKORAPCForm>(real.services, nullptr, e2e::TwoPorts("/dev/null"));
  EXPECT_GE(IndexOf(*form->SettingsPage1->cbComPort, added), 0);
  EXPECT_LT(IndexOf(*form->SettingsPage1->cbComPort, saved), 0);
}

}  // namespace
