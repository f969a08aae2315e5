// Network port names: what is accepted, its one written form, and the words
// a malformed name is refused with.
#include <gtest/gtest.h>

#include <string>

#include "device/networkportname.h"

namespace {

struct Sound {
  const char* text;
  NetworkScheme scheme;
  const char* host;
  int port;
  const char* written;
};

TEST(NetworkPortName, SoundNamesParseIntoSchemeHostAndPort) {
  const Sound cases[] = {
      {"rfc2217://lab-a:2001", NetworkScheme::Rfc2217, "lab-a", 2001, "rfc2217://lab-a:2001"},
      {"tcp://192.168.1.20:4001", NetworkScheme::RawTcp, "192.168.1.20", 4001,
       "tcp://192.168.1.20:4001"},
      {"RFC2217://Lab-A.example.org:02001", NetworkScheme::Rfc2217, "Lab-A.example.org", 2001,
       "rfc2217://Lab-A.example.org:2001"},
      {"rfc2217://[::1]:2001", NetworkScheme::Rfc2217, "::1", 2001, "rfc2217://[::1]:2001"},
      {"tcp://[fe80::1:2]:65535", NetworkScheme::RawTcp, "fe80::1:2", 65535,
       "tcp://[fe80::1:2]:65535"},
  };
  for (const Sound& c : cases) {
    const ParsedNetworkPortName parsed = ParseNetworkPortName(c.text);
    ASSERT_TRUE(parsed.name) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.name->scheme, c.scheme) << c.text;
    EXPECT_EQ(parsed.name->host, c.host) << c.text;
    EXPECT_EQ(parsed.name->port, c.port) << c.text;
    EXPECT_EQ(parsed.name->Text(), c.written) << c.text;
    EXPECT_TRUE(LooksLikeNetworkPortName(c.text)) << c.text;
  }
}

struct Malformed {
  const char* text;
  const char* error;  // a part of the refusal
};

TEST(NetworkPortName, MalformedNamesAreRefusedWithWhatIsWrong) {
  const Malformed cases[] = {
      {"rfc2217://lab-a", "has no port number"},
      {"rfc2217://lab-a:", "from 1 to 65535"},
      {"tcp://lab-a:0", "from 1 to 65535"},
      {"tcp://lab-a:65536", "from 1 to 65535"},
      {"tcp://lab-a:20x1", "from 1 to 65535"},
      {"tcp://lab-a:2001/", "from 1 to 65535"},
      {"telnet://lab-a:2001", "unknown protocol \"telnet\""},
      {"rfc2217://:2001", "is no host name"},
      {"rfc2217://lab_a:2001", "is no host name"},
      {"rfc2217://lab..a:2001", "is no host name"},
      {"rfc2217://::1:2001", "in brackets"},
      {"rfc2217://[::1:2001", "unclosed"},
      {"rfc2217://[lab-a]:2001", "no IPv6 address"},
      {"rfc2217://[::1]2001", "has no port number"},
      {"rfc2217://user@lab-a:2001", "is no host name"},
  };
  for (const Malformed& c : cases) {
    const ParsedNetworkPortName parsed = ParseNetworkPortName(c.text);
    EXPECT_FALSE(parsed.name) << c.text;
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.error.rfind(c.text, 0), 0u) << "the refusal names the port: " << parsed.error;
  }
}

TEST(NetworkPortName, DevicePathsAreNoNetworkNames) {
  for (const char* path : {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI:x", "COM1", "", "://x"}) {
    EXPECT_FALSE(LooksLikeNetworkPortName(path)) << path;
  }
  EXPECT_TRUE(LooksLikeNetworkPortName("telnet://lab-a:23"));
}

TEST(NetworkPortName, OneServerPortWhateverTheSchemeAndTheHostsCase) {
  const auto name = [](const char* text) { return *ParseNetworkPortName(text).name; };
  EXPECT_TRUE(name("rfc2217://Lab-A:2001").SameServerPort(name("tcp://lab-a:2001")));
  EXPECT_FALSE(name("rfc2217://lab-a:2001").SameServerPort(name("rfc2217://lab-a:2002")));
  EXPECT_FALSE(name("rfc2217://lab-a:2001").SameServerPort(name("rfc2217://lab-b:2001")));
}

}  // namespace
