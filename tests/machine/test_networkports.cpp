// The network ports remembered in korapc.ini, and how the port list offers
// them and a network COMPORT.
#include "machine/networkports.h"

#include <gtest/gtest.h>

#include "common/settingsfile.h"
#include "device/networkportname.h"
#include "machine/portlist.h"
#include "support/tempdir.h"

namespace {

using Names = std::vector<std::string>;

TEST(NetworkPorts, AddedPortsAreKeptOnceInTheirWrittenFormInTheOrderAdded) {
  TempDir dir;
  const std::string ini = dir.File("korapc.ini");
  EXPECT_EQ(RememberedNetworkPorts(ini), Names{});
  EXPECT_TRUE(RememberNetworkPort(ini, "RFC2217://lab-a:02001"));
  EXPECT_TRUE(RememberNetworkPort(ini, "tcp://[::1]:4001"));
  EXPECT_TRUE(RememberNetworkPort(ini, "rfc2217://lab-a:2001"));  // there already
  EXPECT_FALSE(RememberNetworkPort(ini, "rfc2217://lab-a"));
  EXPECT_FALSE(RememberNetworkPort(ini, "/dev/ttyUSB0"));
  EXPECT_EQ(RememberedNetworkPorts(ini), (Names{"rfc2217://lab-a:2001", "tcp://[::1]:4001"}));
  EXPECT_EQ(SettingsFile(ini).ReadString("NETWORKPORTS", "PORT2", ""), "tcp://[::1]:4001");

  // A hand-edited entry that is no port is passed over; the list ends at the
  // first missing key.
  TempDir::WriteAll(ini, "[NETWORKPORTS]\nPORT1=lab-a\nPORT2=tcp://lab-b:1\nPORT4=tcp://c:1\n");
  EXPECT_EQ(RememberedNetworkPorts(ini), Names{"tcp://lab-b:1"});
}

TEST(NetworkPorts, TheListOffersThemAfterTheLocalPortsWithWhatTheyAre) {
  const std::vector<PortEntry> local{{"/dev/ttyS0", ""}};
  const std::vector<PortEntry> ports = PortList::WithNetworkPorts(
      local, {"rfc2217://lab-a:2001", "lab-b", "tcp://lab-c:4001", "rfc2217://lab-a:2001"});
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[1].name, "rfc2217://lab-a:2001");
  EXPECT_EQ(PortList::ToolTip(ports[1]), "serial server at lab-a:2001 (RFC 2217)");
  EXPECT_EQ(PortList::ToolTip(ports[2]), "serial server at lab-c:4001 (raw TCP)");

  // A network COMPORT is offered as korapc.ini names it, once; a malformed
  // one is not.
  const auto saved = PortList::WithSavedPort(local, "rfc2217://[fe80::1]:2001");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].name, "rfc2217://[fe80::1]:2001");
  EXPECT_EQ(saved[1].description, "serial server at [fe80::1]:2001 (RFC 2217)");
  EXPECT_EQ(PortList::WithSavedPort(ports, "rfc2217://lab-a:2001").size(), 3u);
  EXPECT_EQ(PortList::WithSavedPort(local, "rfc2217://lab-a").size(), 1u);
}

}  // namespace
