// Rfc2217Port: a port on a serial server that speaks RFC 2217, Telnet COM
// port control (rfc2217://HOST:PORT). The Telnet session (device/
// rfc2217session.h) runs in BINARY both ways, doubles 0xFF on the way out and
// undoubles it on the way in.
#pragma once

#include <memory>

#include "device/networkport.h"
#include "device/rfc2217session.h"

class Rfc2217Port : public NetworkPort {
 public:
  // connector: how the connection is made; null is NetworkPort::ConnectTcp.
  explicit Rfc2217Port(Connector connector = nullptr);
  ~Rfc2217Port() override;

 protected:
  // Asks for BINARY and the COM port option, sets the line (the four
  // settings, no flow control) and purges the server's receive buffer, and
  // waits for every answer until deadline. A server that refuses any of it,
  // answers otherwise than asked, breaks the Telnet protocol, or does not
  // answer in time fails the open. The round trip recorded is the time the
  // negotiation took, from the first request to the last answer.
  void Negotiate(SteadyClock::time_point deadline) override;
  void Decode(const std::uint8_t* bytes, std::size_t count) override;
  std::string Encode(const std::uint8_t* data, std::size_t count) override;
  std::string TakeAnswers() override;
  std::string StreamProblem() const override;
  // Sends the new line; its answer is not awaited.
  void LineChanged() override;

 private:
  ComPortLine Line() const;
  std::unique_ptr<Rfc2217Session> session_;
};
