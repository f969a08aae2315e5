// The ports on a serial server over a socket pair whose far end the test
// holds: the RFC 2217 negotiation byte for byte, 0xFF both ways, refusals,
// servers that turn us away or break the protocol, and a dropped connection.
// The server's bytes are written before the port looks, so nothing here
// depends on timing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/commportfactory.h"
#include "device/ecommerror.h"
#include "device/rfc2217port.h"
#include "device/tcpport.h"

namespace {

constexpr char IAC = '\xFF';
constexpr char SB = '\xFA';
constexpr char SE = '\xF0';
constexpr char WILL = '\xFB';
constexpr char WONT = '\xFC';
constexpr char DO = '\xFD';
constexpr char DONT = '\xFE';

std::string Bytes(std::initializer_list<char> bytes) { return std::string(bytes); }

std::string ComPort(const std::string& body) {
  return Bytes({IAC, SB, 44}) + body + Bytes({IAC, SE});
}

// What a server that agrees to everything answers, in the order ser2net
// uses.
std::string AgreeingOptions() { return Bytes({IAC, DO, 0, IAC, WILL, 0, IAC, DO, 44}); }
std::string AgreeingSettings() {
  return ComPort(Bytes({112, 1})) + ComPort(Bytes({101, 0, 0, 0x25, '\x80'})) +
         ComPort(Bytes({102, 8})) + ComPort(Bytes({103, 1})) + ComPort(Bytes({104, 1})) +
         ComPort(Bytes({105, 1}));
}

// What the port must send to open: the options, then the line 9600 8N1 with
// no flow control and the purge.
std::string ExpectedOpening() {
  return Bytes({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 44}) +
         ComPort(Bytes({1, 0, 0, 0x25, '\x80'})) + ComPort(Bytes({2, 8})) + ComPort(Bytes({3, 1})) +
         ComPort(Bytes({4, 1})) + ComPort(Bytes({5, 1})) + ComPort(Bytes({12, 1}));
}

class ServerEnd {
 public:
  ServerEnd() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
      server_ = pair[0];
      client_ = pair[1];
      ::fcntl(client_, F_SETFL, O_NONBLOCK);
    }
  }
  ~ServerEnd() {
    Hangup();
    if (client_ >= 0) ::close(client_);
  }
  // The connector that hands the port our client end (once).
  NetworkPort::Connector Connector() {
    return [this](const NetworkPortName&, int) {
      const int fd = client_;
      client_ = -1;
      return fd;
    };
  }
  void Say(const std::string& bytes) const {
    ASSERT_EQ(::write(server_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the port has sent so far.
  std::string Heard() const {
    std::string got;
    char buffer[4096];
    pollfd watch{server_, POLLIN, 0};
    while (::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0) {
      const ssize_t n = ::read(server_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Hangup() {
    if (server_ >= 0) ::close(server_);
    server_ = -1;
  }

 private:
  int server_ = -1;
  int client_ = -1;
};

// The reason an open failed with, or "opened" when it did not fail.
std::string OpenOutcome(NetworkPort& port, LinkFailureKind* kind = nullptr) {
  try {
    port.Open();
  } catch (const ECommError& e) {
    EXPECT_EQ(e.Kind(), ECommKind::OpenFailed);
    if (kind) *kind = e.Reason();
    EXPECT_FALSE(port.IsOpen());
    return e.Detail();
  }
  return "opened";
}

// A port on server, which has said before and then agrees to everything.
std::unique_ptr<Rfc2217Port> AgreedPort(ServerEnd& server, const std::string& before = "") {
  server.Say(AgreeingOptions() + before + AgreeingSettings());
  auto port = std::make_unique<Rfc2217Port>(server.Connector());
  port->SetPortName("rfc2217://lab-a:2001");
  EXPECT_EQ(OpenOutcome(*port), "opened");
  return port;
}

TEST(Rfc2217Port, SendsTheOptionsAndTheLineAndOpensOnceAllAreAnswered) {
  ServerEnd server;
  const auto port = AgreedPort(server);
  ASSERT_TRUE(port->IsOpen());
  EXPECT_EQ(server.Heard(), ExpectedOpening());
  EXPECT_GE(port->RoundTripMs(), 0);
}

TEST(Rfc2217Port, DoublesEveryFFItSendsAndUndoublesEveryFFItReceives) {
  ServerEnd server;
  // Data the server had before the purge's answer is no answer to anything.
  const auto opened = AgreedPort(server, "stale");
  ASSERT_TRUE(opened->IsOpen());
  Rfc2217Port& port = *opened;
  server.Heard();

  const std::uint8_t out[] = {'A', 0xFF, 0xFF, 'R', 0x0D, 0x00};
  port.Write(out, sizeof out);
  EXPECT_EQ(server.Heard(), Bytes({'A', IAC, IAC, IAC, IAC, 'R', 0x0D, 0x00}));

  // A command and a notice among the data are no data.
  server.Say(Bytes({'V', IAC, IAC, IAC, '\xF1', 'S'}) + ComPort(Bytes({107, 0x30})) + "\r");
  ASSERT_TRUE(port.WaitForInput(1000));
  std::uint8_t in[8] = {};
  ASSERT_EQ(port.Read(in, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 4), Bytes({'V', IAC, 'S', '\r'}));
  EXPECT_EQ(port.BytesWaiting(), 0u);
}

struct Refusal {
  const char* what;
  std::string server;  // everything the server says
  bool hangup;         // and then closes
  LinkFailureKind kind;
  const char* reason;  // a part of the detail
};

TEST(Rfc2217Port, AServerThatRefusesBreaksOrTurnsUsAwayFailsTheOpenWithItsReason) {
  const Refusal cases[] = {
      {"another baud rate", AgreeingOptions() + ComPort(Bytes({101, 0, 1, '\xC2', 0})), false,
       LinkFailureKind::ServerRefusedSetting,
       "refused the line setting 9600 baud (it answered 115200)"},
      {"a parity of its own",
       AgreeingOptions() + ComPort(Bytes({101, 0, 0, 0x25, '\x80'})) + ComPort(Bytes({103, 3})),
       false, LinkFailureKind::ServerRefusedSetting,
       "refused the line setting no parity (it answered 3)"},
      {"no COM port option", Bytes({IAC, DO, 0, IAC, WILL, 0, IAC, DONT, 44}), false,
       LinkFailureKind::ServerRefusedSetting, "does not speak RFC 2217"},
      {"no binary", Bytes({IAC, DONT, 0}), false, LinkFailureKind::ServerRefusedSetting,
       "refused binary transfer"},
      {"an answer never asked", AgreeingOptions() + ComPort(Bytes({110, 1})), false,
       LinkFailureKind::ServerProtocolError,
       "an answer to COM port command 110, which was never asked"},
      {"an endless sub-negotiation",
       AgreeingOptions() + Bytes({IAC, SB, 44, 107}) + std::string(20000, 'x'), false,
       LinkFailureKind::ServerProtocolError, "sent what is no RFC 2217"},
      {"no answer to the line", AgreeingOptions(), false, LinkFailureKind::ServerNotAnswering,
       "still owes the line setting 9600 baud, the line setting 8 data bits"},
      {"words and a hang-up", AgreeingOptions() + "Port already in use\r\n", true,
       LinkFailureKind::ServerPortInUse,
       "said \"Port already in use\" and closed the connection to rfc2217://lab-a:2001"},
      {"a silent hang-up", Bytes({IAC, DO, 0}), true, LinkFailureKind::ServerClosedConnection,
       "closed the connection before the port was ready"},
  };
  for (const Refusal& c : cases) {
    ServerEnd server;
    server.Say(c.server);
    if (c.hangup) server.Hangup();
    Rfc2217Port port(server.Connector());
    port.SetPortName("rfc2217://lab-a:2001");
    port.SetAnswerTimeout(0);  // only what the server has said already, and no second try
    LinkFailureKind kind{};
    const std::string reason = OpenOutcome(port, &kind);
    EXPECT_EQ(FailureCode(kind), std::string(FailureCode(c.kind))) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_EQ(reason.rfind("The serial server at lab-a:2001 ", 0), 0u) << c.what << ": " << reason;
  }
}

TEST(Rfc2217Port, AConnectionDroppedMidwayFailsTheNextReadAndWriteAtOnce) {
  ServerEnd server;
  const auto opened = AgreedPort(server);
  ASSERT_TRUE(opened->IsOpen());
  Rfc2217Port& port = *opened;
  server.Say("A");
  server.Hangup();
  // What came before the drop is still read.
  EXPECT_TRUE(port.WaitForInput(0));
  std::uint8_t in[2] = {};
  EXPECT_EQ(port.Read(in, 1), 1u);
  const auto kindOf = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const ECommError& e) {
      return e.Kind();
    }
    return ECommKind{0};
  };
  EXPECT_EQ(kindOf([&] { port.WaitForInput(60000); }), ECommKind::ReadFailed);
  EXPECT_EQ(kindOf([&] { port.Read(in, 1); }), ECommKind::ReadFailed);
  EXPECT_EQ(kindOf([&] { port.BytesWaiting(); }), ECommKind::QueueQueryFailed);
  EXPECT_EQ(kindOf([&] { port.Write(in, 1); }), ECommKind::WriteFailed);
  port.Close();
  EXPECT_EQ(kindOf([&] { port.Write(in, 1); }), ECommKind::PortNotOpen);
}

// A server that turns the port away may be letting go of the connection
// before: Open tries again for a moment, and when it gives up it tells the
// server's words even if the last try heard none.
TEST(Rfc2217Port, ATurnedAwayOpenIsTriedAgainAndKeepsTheServersWords) {
  const std::string words = AgreeingOptions() + "Port already in use\r\n";
  const struct {
    const char* what;
    std::vector<std::string> tries;  // what the server says at each try, then hangs up
    bool agreesAtLast;               // the last try's server agrees and stays
    const char* outcome;
  } cases[] = {
      {"free at the second try", {words}, true, "opened"},
      {"words, then only hang-ups", {words, "", "", ""}, false, "said \"Port already in use\""},
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<ServerEnd>> servers;
    for (const std::string& said : c.tries) {
      servers.push_back(std::make_unique<ServerEnd>());
      servers.back()->Say(said);
      servers.back()->Hangup();
    }
    if (c.agreesAtLast) {
      servers.push_back(std::make_unique<ServerEnd>());
      servers.back()->Say(AgreeingOptions() + AgreeingSettings());
    }
    std::size_t next = 0;
    // Past the last server, every try is a silent hang-up too.
    Rfc2217Port port([&](const NetworkPortName& name, int timeoutMs) {
      if (next == servers.size()) {
        servers.push_back(std::make_unique<ServerEnd>());
        servers.back()->Hangup();
      }
      return servers[next++]->Connector()(name, timeoutMs);
    });
    port.SetPortName("rfc2217://lab-a:2001");
    port.SetAnswerTimeout(300);  // a few tries, kBusyRetryPauseMs apart
    const std::string outcome = OpenOutcome(port);
    EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.what << ": " << outcome;
    EXPECT_GE(next, c.tries.size()) << c.what;
  }
}

TEST(TcpPort, PassesBytesAsTheyAreAndHearsAServerThatTurnsItAway) {
  {
    ServerEnd server;
    server.Say("Port already in use\r\n");
    server.Hangup();
    TcpPort port(server.Connector());
    port.SetPortName("tcp://127.0.0.1:4001");
    port.SetAnswerTimeout(0);  // no second try
    EXPECT_NE(OpenOutcome(port).find("said \"Port already in use\""), std::string::npos);
  }
  ServerEnd server;
  TcpPort port(server.Connector());
  port.SetPortName("tcp://127.0.0.1:4001");
  ASSERT_EQ(OpenOutcome(port), "opened");
  const std::uint8_t out[] = {'A', 0xFF, 0x0D, 0x00};
  port.Write(out, sizeof out);
  EXPECT_EQ(server.Heard(), Bytes({'A', IAC, 0x0D, 0x00}));
  server.Say(Bytes({IAC, 'V'}));
  std::uint8_t in[4] = {};
  ASSERT_TRUE(port.WaitForInput(1000));
  EXPECT_EQ(port.Read(in, 2), 2u);
  EXPECT_EQ(in[0], 0xFF);
  EXPECT_EQ(in[1], 'V');
}

TEST(NetworkPortFactory, PicksThePortByTheNamesSchemeAndRefusesAMalformedNameAtOpen) {
  CommPortFactory factory;
  EXPECT_NE(dynamic_cast<Rfc2217Port*>(factory.MakePort("rfc2217://lab-a:2001").get()), nullptr);
  EXPECT_NE(dynamic_cast<TcpPort*>(factory.MakePort("tcp://lab-a:2001").get()), nullptr);
  auto port = factory.MakePort("rfc2217://lab-a");
  try {
    port->Open();
    ADD_FAILURE() << "a malformed name opened";
  } catch (const ECommError& e) {
    EXPECT_EQ(e.Kind(), ECommKind::OpenFailed);
    EXPECT_EQ(e.Reason(), LinkFailureKind::MalformedPortName);
    EXPECT_EQ(e.Detail().rfind("rfc2217://lab-a has no port number", 0), 0u) << e.Detail();
  }
}

TEST(NetworkPortConnect, ARefusedConnectionAndAnUnknownNameGetTheirOwnReasons) {
  // A port nobody listens on: bind one, note its number, close it.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);
  const struct {
    std::string name;
    LinkFailureKind kind;
    const char* reason;
  } cases[] = {
      {"tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)),
       LinkFailureKind::ServerRefusedConnection,
       "refused the connection: nothing there listens on port"},
      {"rfc2217://no-such-host.invalid:2001", LinkFailureKind::ServerNameNotResolved,
       "does not resolve"},
  };
  for (const auto& c : cases) {
    auto port = CommPortFactory().MakePort(c.name);
    try {
      port->Open();
      ADD_FAILURE() << c.name << " opened";
    } catch (const ECommError& e) {
      EXPECT_EQ(e.Reason(), c.kind) << c.name;
      EXPECT_NE(e.Detail().find(c.reason), std::string::npos) << c.name << ": " << e.Detail();
    }
  }
}

}  // namespace
