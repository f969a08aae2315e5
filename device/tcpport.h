// TcpPort: a port on a serial server reached over raw TCP (tcp://HOST:PORT).
// The bytes go as they are; the server owns the line settings, so the ones
// set here are kept and never sent.
#pragma once

#include "device/networkport.h"

class TcpPort : public NetworkPort {
 public:
  // connector: how the connection is made; null is NetworkPort::ConnectTcp.
  explicit TcpPort(Connector connector = nullptr);

 protected:
  // A server that turns a client away says so at once and closes, and raw
  // TCP has nothing to answer; so Open listens for twice the connection's
  // round trip plus kSettleMs before it takes the port as its own. What came
  // in that time is dropped, as a local port drops what waited at open.
  void Negotiate(SteadyClock::time_point deadline) override;
  void Decode(const std::uint8_t* bytes, std::size_t count) override;
  std::string Encode(const std::uint8_t* data, std::size_t count) override;

 public:
  static constexpr int kSettleMs = 200;
};
