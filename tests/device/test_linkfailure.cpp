// Each way the instrument link fails, over the scripted port and the fake
// clock, gives its kind and errno, and the failure holds the message as it
// was shown; and every kind has a code of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include "device/koracomm.h"
#include "device/linkfailure.h"
#include "support/fakeclock.h"
#include "support/recordingmessagesink.h"
#include "support/scriptedport.h"

namespace {

using Kind = LinkFailureKind;

// What the link is asked to do.
enum class Action { Open, ServiceMode, Command, CommandUnopened, BadCommand };

// An instrument that answers the service-mode request with answer.
ScriptedPort::Responder ServiceAnswer(std::string answer) {
  return [answer, n = 0](std::uint8_t) mutable { return ++n == 12 ? answer : std::string(); };
}

// An echoing instrument whose answer to every c is answer instead.
ScriptedPort::Responder Answering(char c, std::string answer) {
  return [c, answer, instrument = ScriptedPort::Instrument()](std::uint8_t byte) mutable {
    return static_cast<char>(byte) == c ? answer : instrument(byte);
  };
}

struct Case {
  const char* name;
  std::function<void(ScriptedPort&, LinkSettings&)> arrange;
  Action action;
  Kind kind;
  int error;
};

void OpenFails(ScriptedPort& port, int error) {
  port.failOpen = true;
  port.openErrno = static_cast<std::uint32_t>(error);
}

class LinkFailureKinds : public ::testing::TestWithParam<Case> {};

TEST_P(LinkFailureKinds, GiveTheirKindAndErrnoAndHoldTheMessageShown) {
  ScriptedPort port;
  FakeClock clock;
  port.clock = &clock;
  port.respond = ScriptedPort::Instrument();
  RecordingMessageSink sink;
  LinkSettings settings{"/dev/ttyUSB0", 10, "5173920468"};
  GetParam().arrange(port, settings);
  TKORAComm link(settings, sink, clock, port.Handle());

  int status = 0;
  switch (GetParam().action) {
    case Action::Open:
      status = link.OpenPort();
      break;
    case Action::ServiceMode:
      status = link.OpenPort() == 0 ? link.EnterServiceMode() : 0;
      break;
    case Action::Command:
      status = link.OpenPort() == 0 ? link.SendCommand("A5D3R") : 0;
      break;
    case Action::CommandUnopened:
      status = link.SendCommand("A5D3R");
      break;
    case Action::BadCommand:
      status = link.OpenPort() == 0 ? link.SendCommand("A5V3R") : 0;
      break;
  }

  const LinkFailure& failure = link.Failure();
  EXPECT_EQ(failure.kind, GetParam().kind) << FailureCode(failure.kind);
  EXPECT_EQ(failure.systemError, GetParam().error);
  if (GetParam().kind == Kind::None) {
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sink.messages.empty());
    return;
  }
  EXPECT_NE(status, 0);
  ASSERT_FALSE(sink.messages.empty());
  EXPECT_EQ(failure.caption, sink.messages.back().caption);
  EXPECT_EQ(failure.text, sink.messages.back().text);
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, LinkFailureKinds,
    ::testing::Values(
        Case{"Programmed", [](ScriptedPort&, LinkSettings&) {}, Action::Command, Kind::None, 0},
        Case{"PortMissing", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, ENOENT); },
             Action::Open, Kind::PortNotFound, ENOENT},
        Case{"PortGone", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, ENXIO); }, Action::Open,
             Kind::PortNotFound, ENXIO},
        Case{"PortBusy", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, EBUSY); }, Action::Open,
             Kind::PortInUse, EBUSY},
        Case{"PortLocked", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, EWOULDBLOCK); },
             Action::Open, Kind::PortInUse, EWOULDBLOCK},
        Case{"PortForbidden", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, EACCES); },
             Action::Open, Kind::PortPermissionDenied, EACCES},
        Case{"PortNotSerial", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, ENOTTY); },
             Action::Open, Kind::NotASerialPort, ENOTTY},
        Case{"PortOtherwise", [](ScriptedPort& p, LinkSettings&) { OpenFails(p, EIO); },
             Action::Open, Kind::PortNotOpened, EIO},
        Case{"NoPortChosen",
             [](ScriptedPort& p, LinkSettings& s) {
               OpenFails(p, ENOENT);
               s.portName.clear();
             },
             Action::Open, Kind::NoPortChosen, ENOENT},
        Case{"ReasonFromThePort",
             [](ScriptedPort& p, LinkSettings&) {
               OpenFails(p, 0);
               p.openReason = Kind::PortInUse;
             },
             Action::Open, Kind::PortInUse, 0},
        Case{"ClosedPort", [](ScriptedPort&, LinkSettings&) {}, Action::CommandUnopened,
             Kind::PortNotAccessible, 0},
        Case{"WriteRefused",
             [](ScriptedPort& p, LinkSettings&) {
               p.failWritesFrom = 0;
               p.ioErrno = EIO;
             },
             Action::Command, Kind::WriteFailed, EIO},
        Case{"QueueQueryRefused",
             [](ScriptedPort& p, LinkSettings&) {
               p.failQueueQuery = true;
               p.ioErrno = ENXIO;
             },
             Action::Command, Kind::ReadFailed, ENXIO},
        Case{"ReadRefused",
             [](ScriptedPort& p, LinkSettings&) {
               p.failRead = true;
               p.ioErrno = EIO;
             },
             Action::ServiceMode, Kind::ReadFailed, EIO},
        Case{"CommandRefusedUnsent", [](ScriptedPort&, LinkSettings&) {}, Action::BadCommand,
             Kind::InvalidCommand, 0},
        Case{"NoServiceAnswer",
             [](ScriptedPort& p, LinkSettings&) { p.respond = ServiceAnswer(""); },
             Action::ServiceMode, Kind::NotResponding, 0},
        Case{"ServiceCodeRefused",
             [](ScriptedPort& p, LinkSettings&) { p.respond = ServiceAnswer("Z"); },
             Action::ServiceMode, Kind::WrongServiceCode, 0},
        Case{"ServiceAnswerOdd",
             [](ScriptedPort& p, LinkSettings&) { p.respond = ServiceAnswer("Q"); },
             Action::ServiceMode, Kind::IncorrectReply, 0},
        Case{"StatusN", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('R', "N"); },
             Action::Command, Kind::VerifyError, 0},
        Case{"StatusR", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('R', "R"); },
             Action::Command, Kind::InvalidStatus, 0},
        Case{"StatusT", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('R', "T"); },
             Action::Command, Kind::InvalidData, 0},
        Case{"StatusU", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('R', "U"); },
             Action::Command, Kind::MissingParameter, 0},
        Case{"StatusY", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('R', "Y"); },
             Action::Command, Kind::InvalidAddress, 0},
        Case{"WrongEcho", [](ScriptedPort& p, LinkSettings&) { p.respond = Answering('5', "6"); },
             Action::Command, Kind::IncorrectReply, 0},
        Case{"Silence",
             [](ScriptedPort& p,
                LinkSettings&) { p.respond = [](std::uint8_t) { return std::string(); }; },
             Action::Command, Kind::StoppedResponding, 0}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(LinkFailureCodes, EveryKindHasAStableCodeOfItsOwn) {
  const std::regex shape("[a-z]+(-[a-z]+)*");
  std::set<std::string> codes;
  for (const Kind kind : AllFailureKinds()) {
    const std::string code = FailureCode(kind);
    EXPECT_TRUE(std::regex_match(code, shape)) << "'" << code << "'";
    EXPECT_TRUE(codes.insert(code).second) << code << " twice";
  }
  EXPECT_EQ(FailureCode(Kind::None), std::string());
  // One row per kind: the last kind is the last of the table.
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(Kind::Unexpected));
  EXPECT_STREQ(FailureCode(Kind::NotResponding), "not-responding");
  EXPECT_STREQ(FailureCode(Kind::PortInUse), "port-in-use");
}

}  // namespace
