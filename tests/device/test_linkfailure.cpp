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

using Arrange = std::function<void(ScriptedPort&, LinkSettings&)>;

struct Case {
  const char* name;
  Action action;
  Kind kind;
  int error;
  Arrange arrange = [](ScriptedPort&, LinkSettings&) {};
};

Arrange OpenFails(int error, Kind reason = Kind::None) {
  return [error, reason](ScriptedPort& port, LinkSettings&) {
    port.failOpen = true;
    port.openErrno = static_cast<std::uint32_t>(error);
    port.openReason = reason;
  };
}

Arrange Respond(ScriptedPort::Responder responder) {
  return [responder](ScriptedPort& port, LinkSettings&) { port.respond = responder; };
}

// A port whose writes, queue queries or reads fail with error.
Arrange Refuses(bool ScriptedPort::*what, int error) {
  return [what, error](ScriptedPort& port, LinkSettings&) {
    port.*what = true;
    port.ioErrno = static_cast<std::uint32_t>(error);
  };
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
        Case{"Programmed", Action::Command, Kind::None, 0},
        Case{"PortMissing", Action::Open, Kind::PortNotFound, ENOENT, OpenFails(ENOENT)},
        Case{"PortGone", Action::Open, Kind::PortNotFound, ENXIO, OpenFails(ENXIO)},
        Case{"PortBusy", Action::Open, Kind::PortInUse, EBUSY, OpenFails(EBUSY)},
        Case{"PortLocked", Action::Open, Kind::PortInUse, EWOULDBLOCK, OpenFails(EWOULDBLOCK)},
        Case{"PortForbidden", Action::Open, Kind::PortPermissionDenied, EACCES, OpenFails(EACCES)},
        Case{"PortNotSerial", Action::Open, Kind::NotASerialPort, ENOTTY, OpenFails(ENOTTY)},
        Case{"PortOtherwise", Action::Open, Kind::PortNotOpened, EIO, OpenFails(EIO)},
        Case{"NoPortChosen", Action::Open, Kind::NoPortChosen, ENOENT,
             [](ScriptedPort& p, LinkSettings& s) {
               OpenFails(ENOENT)(p, s);
               s.portName.clear();
             }},
        Case{"ReasonFromThePort", Action::Open, Kind::PortInUse, 0, OpenFails(0, Kind::PortInUse)},
        Case{"ClosedPort", Action::CommandUnopened, Kind::PortNotAccessible, 0},
        Case{"WriteRefused", Action::Command, Kind::WriteFailed, EIO,
             [](ScriptedPort& p, LinkSettings&) {
               p.failWritesFrom = 0;
               p.ioErrno = EIO;
             }},
        Case{"QueueQueryRefused", Action::Command, Kind::ReadFailed, ENXIO,
             Refuses(&ScriptedPort::failQueueQuery, ENXIO)},
        Case{"ReadRefused", Action::ServiceMode, Kind::ReadFailed, EIO,
             Refuses(&ScriptedPort::failRead, EIO)},
        Case{"CommandRefusedUnsent", Action::BadCommand, Kind::InvalidCommand, 0},
        Case{"NoServiceAnswer", Action::ServiceMode, Kind::NotResponding, 0,
             Respond(ServiceAnswer(""))},
        Case{"ServiceCodeRefused", Action::ServiceMode, Kind::WrongServiceCode, 0,
             Respond(ServiceAnswer("Z"))},
        Case{"ServiceAnswerOdd", Action::ServiceMode, Kind::IncorrectReply, 0,
             Respond(ServiceAnswer("Q"))},
        Case{"StatusN", Action::Command, Kind::VerifyError, 0, Respond(Answering('R', "N"))},
        Case{"StatusR", Action::Command, Kind::InvalidStatus, 0, Respond(Answering('R', "R"))},
        Case{"StatusT", Action::Command, Kind::InvalidData, 0, Respond(Answering('R', "T"))},
        Case{"StatusU", Action::Command, Kind::MissingParameter, 0, Respond(Answering('R', "U"))},
        Case{"StatusY", Action::Command, Kind::InvalidAddress, 0, Respond(Answering('R', "Y"))},
        Case{"WrongEcho", Action::Command, Kind::IncorrectReply, 0, Respond(Answering('5', "6"))},
        Case{"Silence", Action::Command, Kind::StoppedResponding, 0,
             Respond([](std::uint8_t) { return std::string(); })}),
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
