#include "device/rfc2217port.h"

#include <cerrno>
#include <utility>

namespace {
// What is kept of the data before the port is ready: enough for the words
// of a server that turns us away.
}  // namespace

Rfc2217Port::Rfc2217Port(Connector connector)
    : NetworkPort(NetworkScheme::Rfc2217, std::move(connector)) {}

Rfc2217Port::~Rfc2217Port() = default;

ComPortLine Rfc2217Port::Line() const { return {baudRate_, byteSize_, parity_, stopBits_}; }

void Rfc2217Port::Negotiate(SteadyClock::time_point deadline) {
  const auto started = SteadyClock::now();
  session_ = std::make_unique<Rfc2217Session>();
  session_->Start(Line());
  // A server that turns us away may have closed already; its words are
  // still to be read, so a failed send is left to the reading below.
  SendAll(session_->TakeOutgoing(), MillisecondsUntil(deadline));
  // At least one look, so that answers already there count whatever the
  // time-out.
  while (Pump(MillisecondsUntil(deadline)) &&
         session_->CurrentState() == Rfc2217Session::State::Negotiating) {
    if (MillisecondsUntil(deadline) > 0) continue;
    FailOpen(LinkFailureKind::ServerNotAnswering, ETIMEDOUT,
             "did not answer within " + std::to_string(AnswerTimeoutMs()) + " ms; it still owes " +
                 session_->Problem() + ". Check that it speaks RFC 2217 on port " +
                 std::to_string(Name().port) + ", or name the port tcp://" + Name().HostAndPort() +
                 " if it sets the line itself.");
  }
  switch (session_->CurrentState()) {
    case Rfc2217Session::State::Ready:
      break;
    case Rfc2217Session::State::Refused:
      FailOpen(LinkFailureKind::ServerRefusedSetting, ENOTSUP,
               "refused " + session_->Problem() + ".");
    case Rfc2217Session::State::Broken:
      FailOpen(LinkFailureKind::ServerProtocolError, EPROTO,
               "sent what is no RFC 2217: " + session_->Problem() + ".");
    case Rfc2217Session::State::Negotiating:
      FailClosed();
  }
  SetRoundTripMs(static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count()));
  // The purge asked for is done: nothing from before it is an answer.
  Input().clear();
}

void Rfc2217Port::Decode(const std::uint8_t* bytes, std::size_t count) {
  session_->Receive(bytes, count);
  std::deque<std::uint8_t>& data = session_->Data();
  Input().insert(Input().end(), data.begin(), data.end());
  data.clear();
  if (!IsOpen() && Input().size() > kKeptBeforeReady) Input().resize(kKeptBeforeReady);
}

std::string Rfc2217Port::Encode(const std::uint8_t* data, std::size_t count) {
  session_->SendData(data, count);
  return session_->TakeOutgoing();
}

std::string Rfc2217Port::TakeAnswers() { return session_->TakeOutgoing(); }

std::string Rfc2217Port::StreamProblem() const {
  const Rfc2217Session::State state = session_->CurrentState();
  const bool failed =
      state == Rfc2217Session::State::Refused || state == Rfc2217Session::State::Broken;
  return failed ? session_->Problem() : "";
}

void Rfc2217Port::LineChanged() {
  session_->ChangeLine(Line());
  const std::string bytes = session_->TakeOutgoing();
  if (!bytes.empty() && !SendAll(bytes, kWriteTotalTimeoutConstant)) {
    throw ECommError(ECommKind::SetStateFailed);
  }
}
