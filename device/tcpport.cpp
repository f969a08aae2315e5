#include "device/tcpport.h"

#include <algorithm>
#include <utility>

namespace {
// What is kept of the bytes before the port is ready: enough for the words
// of a server that turns us away.
}  // namespace

TcpPort::TcpPort(Connector connector) : NetworkPort(NetworkScheme::RawTcp, std::move(connector)) {}

void TcpPort::Negotiate(SteadyClock::time_point deadline) {
  const auto settled =
      std::min(deadline, SteadyClock::now() +
                             std::chrono::milliseconds(2 * std::max(RoundTripMs(), 0) + kSettleMs));
  for (;;) {
    const int left = MillisecondsUntil(settled);
    if (!Pump(left)) FailClosed();
    if (left == 0) break;
  }
  Input().clear();
}

void TcpPort::Decode(const std::uint8_t* bytes, std::size_t count) {
  Input().insert(Input().end(), bytes, bytes + count);
  if (!IsOpen() && Input().size() > kKeptBeforeReady) Input().resize(kKeptBeforeReady);
}

std::string TcpPort::Encode(const std::uint8_t* data, std::size_t count) {
  return std::string(reinterpret_cast<const char*>(data), count);
}
