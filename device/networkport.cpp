#include "device/networkport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "device/portopenreason.h"

namespace {

using std::chrono::milliseconds;

// A server that goes silent is noticed within about 10 + 3 x 3 seconds by
// keepalive when nothing is underway, and within kUserTimeoutMs when bytes
// sent are not acknowledged.
constexpr int kKeepIdleSeconds = 10;
constexpr int kKeepIntervalSeconds = 3;
constexpr int kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 10000;
constexpr std::size_t kMaxWords = 200;

[[noreturn]] void Refuse(LinkFailureKind kind, int error, std::string reason) {
  throw ECommError(ECommKind::OpenFailed, static_cast<std::uint32_t>(error), kind,
                   std::move(reason));
}

void SetOptions(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds, sizeof kKeepIntervalSeconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// Connects fd to address by deadline; 0, or the errno of the failure.
int ConnectOne(int fd, const addrinfo& address, std::chrono::steady_clock::time_point deadline) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd watch{fd, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) continue;  // the deadline decides
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

}  // namespace

int NetworkPort::ConnectTcp(const NetworkPortName& name, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(name.port);
  const int lookup = ::getaddrinfo(name.host.c_str(), service.c_str(), &hints, &found);
  if (lookup != 0) {
    const int error = lookup == EAI_SYSTEM ? errno : EHOSTUNREACH;
    Refuse(LinkFailureKind::ServerNameNotResolved, error,
           "The serial server's name " + name.host + " does not resolve (" +
               ::gai_strerror(lookup) + "). Check the name in " + name.Text() +
               ", or give the server's address.");
  }
  const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(timeoutMs);
  int error = ETIMEDOUT;
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    SetOptions(fd);
    const int result = ConnectOne(fd, *address, deadline);
    if (result == 0) return fd;
    ::close(fd);
    // A refusal says more than an address family the machine lacks.
    if (error != ECONNREFUSED) error = result;
    if (result == ETIMEDOUT) break;
  }
  const std::string at = "The serial server at " + name.HostAndPort();
  if (error == ECONNREFUSED) {
    Refuse(LinkFailureKind::ServerRefusedConnection, error,
           at + " refused the connection: nothing there listens on port " +
               std::to_string(name.port) +
               ". Check the port number, and that the serial server is running.");
  }
  if (error == ETIMEDOUT) {
    Refuse(LinkFailureKind::ServerUnreachable, error,
           at + " did not answer within " + std::to_string(timeoutMs / 1000) +
               " seconds. Check the network, and that the server is switched on.");
  }
  Refuse(LinkFailureKind::ServerUnreachable, error,
         at + " cannot be reached: " + SystemErrorText(error) +
             ". Check the network, and that the server is switched on.");
}

NetworkPort::NetworkPort(NetworkScheme scheme, Connector connector)
    : scheme_(scheme), connector_(connector ? std::move(connector) : Connector(&ConnectTcp)) {}

NetworkPort::~NetworkPort() { Release(); }

int NetworkPort::MillisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

void NetworkPort::Release() {
  if (fd_ >= 0) {
    // A socket closed with bytes unread sends a reset, which may throw away
    // what was just written (the "X" that ends service mode) at the server;
    // so what has come is read away first, and the end is a plain FIN.
    std::uint8_t buffer[4096];
    for (int read = 0; read < 16 && ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++read) {
    }
    ::shutdown(fd_, SHUT_WR);
    ::close(fd_);
  }
  fd_ = -1;
  open_ = false;
}

void NetworkPort::Open() {
  if (open_) return;
  const ParsedNetworkPortName parsed = ParseNetworkPortName(portName_);
  if (!parsed.name || parsed.name->scheme != scheme_) {
    Refuse(LinkFailureKind::MalformedPortName, EINVAL,
           parsed.name ? portName_ + " is not a port of this kind." : parsed.error);
  }
  name_ = *parsed.name;
  // A server turns a client away while it still closes the connection
  // before (ser2net needs about 100 ms to let go of the device between two
  // of its ports), so being turned away is tried again for a little while,
  // never longer than the answers are awaited.
  const auto firstTry = SteadyClock::now();
  const auto retryUntil = firstTry + milliseconds(std::min(kBusyRetryMs, answerTimeoutMs_));
  // The server's words from any try: a reset that crosses our first bytes
  // can take a later try's words away, and a try without words must not hide
  // what the server said a moment before.
  std::optional<ECommError> said;
  for (;;) {
    try {
      Connect();
      break;
    } catch (const ECommError& error) {
      if (error.Reason() == LinkFailureKind::ServerPortInUse && !said) said = error;
      const bool turnedAway = error.Reason() == LinkFailureKind::ServerPortInUse ||
                              error.Reason() == LinkFailureKind::ServerClosedConnection;
      if (turnedAway && SteadyClock::now() + milliseconds(kBusyRetryPauseMs) <= retryUntil) {
        // tried again below
      } else if (turnedAway && said) {
        throw *said;
      } else {
        throw;
      }
    }
    std::this_thread::sleep_for(milliseconds(kBusyRetryPauseMs));
  }
  open_ = true;
}

void NetworkPort::Connect() {
  input_.clear();
  closedByServer_ = false;
  streamError_ = 0;
  roundTripMs_ = -1;
  const auto started = SteadyClock::now();
  fd_ = connector_(name_, kConnectTimeoutMs);
  const auto connected = SteadyClock::now();
  SetRoundTripMs(
      static_cast<int>(std::chrono::duration_cast<milliseconds>(connected - started).count()));
  Negotiate(connected + milliseconds(answerTimeoutMs_));
}

void NetworkPort::Close() {
  if (!open_) return;
  Release();
}

void NetworkPort::FailOpen(LinkFailureKind kind, int error, const std::string& what) {
  Release();
  Refuse(kind, error, "The serial server at " + name_.HostAndPort() + " " + what);
}

std::string NetworkPort::ServerWords() const {
  std::string words;
  for (const std::uint8_t byte : input_) {
    if (words.size() >= kMaxWords) break;
    if (byte >= 0x20 && byte < 0x7F) {
      words += static_cast<char>(byte);
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';  // line ends and control bytes become one blank
    }
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

void NetworkPort::FailClosed() {
  const std::string words = ServerWords();
  if (words.empty()) {
    FailOpen(LinkFailureKind::ServerClosedConnection, ECONNRESET,
             "closed the connection before the port was ready. Another client may be using "
             "it, or the server cannot open its serial device.");
  }
  FailOpen(LinkFailureKind::ServerPortInUse, EBUSY,
           "said \"" + words + "\" and closed the connection to " + name_.Text() +
               ". Another client may be using that port: try again when it has finished.");
}

void NetworkPort::SetPortName(const std::string& name) {
  if (open_) throw ECommError(ECommKind::PortIsOpen, 0);
  portName_ = name;
}

void NetworkPort::SetBaudRate(std::int32_t rate) {
  baudRate_ = rate;
  if (open_) LineChanged();
}

void NetworkPort::SetByteSize(std::uint8_t bits) {
  byteSize_ = bits;
  if (open_) LineChanged();
}

void NetworkPort::SetParity(std::uint8_t parity) {
  parity_ = parity;
  if (open_) LineChanged();
}

void NetworkPort::SetStopBits(std::uint8_t code) {
  stopBits_ = code;
  if (open_) LineChanged();
}

bool NetworkPort::SendAll(const std::string& bytes, int timeoutMs) {
  const auto deadline = SteadyClock::now() + milliseconds(std::max(timeoutMs, 0));
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int left = MillisecondsUntil(deadline);
    if (left == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd watch{fd_, POLLOUT, 0};
    if (::poll(&watch, 1, left) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool NetworkPort::Pump(int timeoutMs) {
  // What has come is read in up to kReadsAtOnce pieces, so that a server's
  // last words and its hang-up are seen in one look, while a server that
  // never stops sending still lets the caller's deadline count.
  constexpr int kReadsAtOnce = 16;
  for (int read = 0; read < kReadsAtOnce; ++read) {
    if (closedByServer_ || streamError_ != 0) return false;
    // A full queue is not read: TCP holds the rest back at the server.
    if (input_.size() >= kReceiveQueue) return true;
    pollfd watch{fd_, POLLIN, 0};
    int ready = ::poll(&watch, 1, read == 0 ? std::max(timeoutMs, 0) : 0);
    if (ready < 0 && errno == EINTR) ready = 0;
    if (ready < 0) {
      streamError_ = errno;
      return false;
    }
    if (ready == 0) return true;
    std::uint8_t buffer[4096];
    const std::size_t room = std::min(sizeof buffer, kReceiveQueue - input_.size());
    const ssize_t n = ::recv(fd_, buffer, room, MSG_DONTWAIT);
    if (n == 0) {
      closedByServer_ = true;
      return false;
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      streamError_ = errno;
      return false;
    }
    Decode(buffer, static_cast<std::size_t>(n));
    const std::string answers = TakeAnswers();
    if (!answers.empty() && !SendAll(answers, kWriteTotalTimeoutConstant)) {
      streamError_ = errno;
      return false;
    }
    if (!StreamProblem().empty()) {
      streamError_ = EPROTO;
      return false;
    }
  }
  return true;
}

void NetworkPort::FailStream(ECommKind kind) {
  throw ECommError(kind, static_cast<std::uint32_t>(streamError_ != 0 ? streamError_ : ECONNRESET));
}

void NetworkPort::Write(const std::uint8_t* data, std::int32_t count) {
  if (!open_) throw ECommError(ECommKind::PortNotOpen, 0);
  if (count <= 0 || data == nullptr) return;
  if (closedByServer_ || streamError_ != 0) FailStream(ECommKind::WriteFailed);
  const std::string bytes = Encode(data, static_cast<std::size_t>(count));
  if (!SendAll(bytes, kWriteTotalTimeoutConstant + count)) {
    streamError_ = errno;
    FailStream(ECommKind::WriteFailed);
  }
}

std::uint32_t NetworkPort::Read(std::uint8_t* buffer, std::uint32_t count) {
  if (!open_) throw ECommError(ECommKind::PortNotOpen, 0);
  const auto deadline =
      SteadyClock::now() + milliseconds(kReadTotalTimeoutConstant + static_cast<int>(count));
  std::uint32_t got = 0;
  auto interval = deadline;
  while (got < count) {
    while (got < count && !input_.empty()) {
      buffer[got++] = input_.front();
      input_.pop_front();
      interval = std::min(deadline, SteadyClock::now() + milliseconds(kReadIntervalTimeout));
    }
    if (got == count) break;
    const int left = MillisecondsUntil(got > 0 ? interval : deadline);
    if (left == 0) break;
    if (!Pump(left) && input_.empty()) {
      if (got > 0) break;
      FailStream(ECommKind::ReadFailed);
    }
  }
  if (got < count) buffer[got] = 0;
  return got;
}

std::uint32_t NetworkPort::BytesWaiting() {
  if (!open_) throw ECommError(ECommKind::PortNotOpen, 0);
  if (!Pump(0) && input_.empty()) FailStream(ECommKind::QueueQueryFailed);
  return static_cast<std::uint32_t>(input_.size());
}

bool NetworkPort::WaitForInput(int timeoutMs) {
  if (!open_) throw ECommError(ECommKind::PortNotOpen, 0);
  const auto deadline = SteadyClock::now() + milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    if (!input_.empty()) return true;
    // Telnet commands alone bring no byte; the wait goes on to the deadline.
    if (!Pump(MillisecondsUntil(deadline))) {
      if (!input_.empty()) return true;
      FailStream(ECommKind::ReadFailed);
    }
    if (!input_.empty()) return true;
    if (MillisecondsUntil(deadline) == 0) return false;
  }
}
