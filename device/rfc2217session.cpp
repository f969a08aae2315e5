#include "device/rfc2217session.h"

#include <libtelnet.h>

#include <algorithm>

namespace {

constexpr unsigned char kBinary = TELNET_TELOPT_BINARY;
constexpr unsigned char kComPort = Rfc2217Session::kComPortOption;

// What the session agrees to when the server asks. ECHO is declined: a
// server that echoed would double every answer the instrument gives.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DONT},
    {Rfc2217Session::kComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// Unasked notices a server may send at any time: line and modem state
// (NOTIFY-LINESTATE, NOTIFY-MODEMSTATE), flow-control suspend and resume,
// and its signature.
bool IsNotice(std::uint8_t command) {
  return command == 0 || command == 100 || (command >= 106 && command <= 109);
}

std::uint8_t ParityCode(std::uint8_t parity) {
  return static_cast<std::uint8_t>(parity + 1);  // none 1, odd 2, even 3, mark 4, space 5
}

std::uint8_t StopCode(std::uint8_t stopBits) {
  return stopBits == 1 ? 3 : stopBits == 2 ? 2 : 1;  // one 1, two 2, one and a half 3
}

const char* ParityWord(std::uint8_t parity) {
  static const char* const kWords[] = {"no parity", "odd parity", "even parity", "mark parity",
                                       "space parity"};
  return parity < 5 ? kWords[parity] : "parity";
}

std::string ValueText(std::uint8_t command, const std::vector<std::uint8_t>& value) {
  if (command == Rfc2217Session::kSetBaudRate && value.size() == 4) {
    const std::uint32_t rate = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                               (std::uint32_t{value[2]} << 8) | value[3];
    return std::to_string(rate);
  }
  std::string text;
  for (const std::uint8_t byte : value) text += (text.empty() ? "" : " ") + std::to_string(byte);
  return text.empty() ? "nothing" : text;
}

}  // namespace

Rfc2217Session::Rfc2217Session() : telnet_(telnet_init(kOptions, &OnEvent, 0, this)) {
  if (telnet_ == nullptr) Fail(State::Broken, "no memory for the Telnet session");
}

Rfc2217Session::~Rfc2217Session() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void Rfc2217Session::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<Rfc2217Session*>(self)->Handle(*event);
}

void Rfc2217Session::Start(const ComPortLine& line) {
  if (telnet_ == nullptr || started_) return;
  started_ = true;
  line_ = line;
  telnet_negotiate(telnet_, TELNET_WILL, kBinary);
  telnet_negotiate(telnet_, TELNET_DO, kBinary);
  telnet_negotiate(telnet_, TELNET_WILL, kComPort);
}

void Rfc2217Session::Receive(const std::uint8_t* bytes, std::size_t count) {
  if (telnet_ == nullptr || count == 0) return;
  WatchForRefusals(bytes, count);
  telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), count);
}

void Rfc2217Session::WatchForRefusals(const std::uint8_t* bytes, std::size_t count) {
  // libtelnet answers a WONT or DONT to an option we asked for by quietly
  // dropping the request, with no event; so the stream is followed here far
  // enough to see one. Everything else is libtelnet's to read.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    switch (scan_) {
      case Scan::Data:
        if (byte == TELNET_IAC) scan_ = Scan::Command;
        break;
      case Scan::Command:
        scanCommand_ = byte;
        scan_ = byte >= TELNET_WILL && byte <= TELNET_DONT ? Scan::Option
                : byte == TELNET_SB                        ? Scan::Sub
                                                           : Scan::Data;
        subLength_ = 0;
        break;
      case Scan::Option:
        scan_ = Scan::Data;
        if (state_ != State::Negotiating || !started_) break;
        if (byte == kBinary && (scanCommand_ == TELNET_WONT || scanCommand_ == TELNET_DONT)) {
          Fail(State::Refused, "binary transfer, which the instrument's bytes need");
        } else if (byte == kComPort && scanCommand_ == TELNET_DONT) {
          Fail(State::Refused, "the COM port option: it does not speak RFC 2217 on this port");
        }
        break;
      case Scan::Sub:
        if (byte == TELNET_IAC) scan_ = Scan::SubCommand;
        if (++subLength_ > kMaxSubnegotiation) {
          Fail(State::Broken,
               "a sub-negotiation longer than " + std::to_string(kMaxSubnegotiation) + " bytes");
        }
        break;
      case Scan::SubCommand:
        scan_ = byte == TELNET_SE ? Scan::Data : Scan::Sub;
        break;
    }
  }
}

void Rfc2217Session::SendData(const std::uint8_t* data, std::size_t count) {
  if (telnet_ == nullptr || count == 0) return;
  telnet_send(telnet_, reinterpret_cast<const char*>(data), count);
}

std::string Rfc2217Session::TakeOutgoing() {
  std::string bytes;
  bytes.swap(outgoing_);
  return bytes;
}

void Rfc2217Session::Fail(State state, std::string problem) {
  // The first failure is the one to tell; what follows it is its consequence.
  if (state_ == State::Refused || state_ == State::Broken) return;
  state_ = state;
  problem_ = std::move(problem);
}

void Rfc2217Session::Handle(const telnet_event_t& event) {
  const bool negotiating = state_ == State::Negotiating;
  switch (event.type) {
    case TELNET_EV_DATA:
      data_.insert(data_.end(), event.data.buffer, event.data.buffer + event.data.size);
      break;
    case TELNET_EV_SEND:
      outgoing_.append(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_WILL:
      if (event.neg.telopt == kBinary) binaryIn_ = true;
      break;
    case TELNET_EV_DO:
      if (event.neg.telopt == kBinary) binaryOut_ = true;
      if (event.neg.telopt == kComPort) {
        comPort_ = true;
        if (started_) SendSettings();
      }
      break;
    case TELNET_EV_WONT:
    case TELNET_EV_DONT:
      // An option withdrawn after it was agreed (a refusal before that is
      // seen by WatchForRefusals): without BINARY a Telnet server may turn
      // CR into CR NUL.
      if (event.neg.telopt == kBinary) Fail(State::Broken, "binary transfer withdrawn");
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event.sub.telopt == kComPort) {
        OnComPort(reinterpret_cast<const std::uint8_t*>(event.sub.buffer), event.sub.size);
      } else if (negotiating) {
        Fail(State::Broken, "a sub-negotiation of option " + std::to_string(event.sub.telopt) +
                                ", which was never agreed");
      }
      break;
    case TELNET_EV_ERROR:
      Fail(State::Broken, std::string("Telnet that cannot be read (") +
                              (event.error.msg != nullptr ? event.error.msg : "no detail") + ")");
      break;
    case TELNET_EV_ZMP:
    case TELNET_EV_TTYPE:
    case TELNET_EV_ENVIRON:
    case TELNET_EV_MSSP:
    case TELNET_EV_COMPRESS:
      if (negotiating) Fail(State::Broken, "a Telnet option that was never agreed");
      break;
    case TELNET_EV_IAC:
    case TELNET_EV_WARNING:
      break;  // a lone command (NOP, a go-ahead) or a slip libtelnet has mended
  }
  CheckReady();
}

std::vector<std::uint8_t> Rfc2217Session::BaudValue(std::int32_t rate) {
  const auto value = static_cast<std::uint32_t>(rate);  // sent in network order
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

void Rfc2217Session::SendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value) {
  std::string body(1, static_cast<char>(command));
  for (const std::uint8_t byte : value) body += static_cast<char>(byte);
  telnet_subnegotiation(telnet_, kComPort, body.data(), body.size());
}

std::vector<Rfc2217Session::Pending> Rfc2217Session::LineRequests(const ComPortLine& line) {
  const std::string setting = "the line setting ";
  return {
      {kSetBaudRate, BaudValue(line.baudRate), setting + std::to_string(line.baudRate) + " baud"},
      {kSetDataSize, {line.byteSize}, setting + std::to_string(line.byteSize) + " data bits"},
      {kSetParity, {ParityCode(line.parity)}, setting + ParityWord(line.parity)},
      {kSetStopSize, {StopCode(line.stopBits)}, setting + "of the stop bits"},
  };
}

void Rfc2217Session::SendSettings() {
  if (settingsSent_) return;
  settingsSent_ = true;
  pending_ = LineRequests(line_);
  pending_.push_back({kSetControl, {1}, "the line setting no flow control"});
  pending_.push_back({kPurgeData, {1}, "the purge of its receive buffer"});
  for (const Pending& request : pending_) SendComPort(request.command, request.value);
}

void Rfc2217Session::ChangeLine(const ComPortLine& line) {
  if (state_ != State::Ready) return;
  line_ = line;
  for (const Pending& request : LineRequests(line)) SendComPort(request.command, request.value);
}

void Rfc2217Session::OnComPort(const std::uint8_t* bytes, std::size_t size) {
  if (state_ != State::Negotiating || size == 0) return;  // later answers and notices
  const std::uint8_t command = bytes[0];
  if (IsNotice(command)) return;
  const auto request = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
    return p.command + kServerReply == command;
  });
  if (request == pending_.end()) {
    Fail(State::Broken,
         "an answer to COM port command " + std::to_string(command) + ", which was never asked");
    return;
  }
  if (request->answered) return;  // a second answer changes nothing
  request->answered = true;
  const std::vector<std::uint8_t> value(bytes + 1, bytes + size);
  if (value != request->value) {
    Fail(State::Refused,
         request->what + " (it answered " + ValueText(request->command, value) + ")");
  }
}

void Rfc2217Session::CheckReady() {
  if (state_ != State::Negotiating || !binaryIn_ || !binaryOut_ || !settingsSent_) return;
  const bool all =
      std::all_of(pending_.begin(), pending_.end(), [](const Pending& p) { return p.answered; });
  if (all) state_ = State::Ready;
}

std::string Rfc2217Session::Problem() const {
  if (state_ != State::Negotiating) return problem_;
  std::string waiting;
  auto add = [&](const std::string& what) { waiting += (waiting.empty() ? "" : ", ") + what; };
  if (!binaryOut_ || !binaryIn_) add("binary transfer");
  if (!comPort_) add("the COM port option");
  for (const Pending& p : pending_) {
    if (!p.answered) add(p.what);
  }
  return waiting;
}
