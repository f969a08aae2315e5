// NetworkPort: what a port on a serial server has in common, whatever it
// speaks: the TCP connection, the received bytes, and the serial port's
// contract over them. Rfc2217Port and TcpPort (device/rfc2217port.h,
// device/tcpport.h) say how bytes are framed and what Open waits for.
//
// The connection: the name is looked up with getaddrinfo, each address is
// tried within a connect time-out of kConnectTimeoutMs in all; the socket
// has TCP_NODELAY (each echo goes at once, not after Nagle's wait), TCP
// keepalive and a user time-out, so that a server that vanishes without a
// word fails the next read or write within seconds.
//
// Exclusive use is the server's job: it turns a second client away (ser2net
// writes "Port already in use" and closes), which fails Open with the
// server's words. No lock is taken here.
//
// Read and Write keep TCommPort's time-outs (device/commport.h) over the
// decoded byte stream, except that a write that cannot go in its time fails
// with WriteFailed rather than dropping bytes, which would break the framing.
// At most kReceiveQueue received bytes are held; past that the server is not
// read until they are taken, and TCP holds the rest back.
//
// A connection the server closes or that breaks makes the next Read or
// WaitForInput fail with ReadFailed once the bytes before it are taken,
// Write with WriteFailed, BytesWaiting with QueueQueryFailed.
//
// Used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "device/ecommerror.h"
#include "device/networkportname.h"
#include "device/serialport.h"

class NetworkPort : public SerialPort {
 public:
  static constexpr int kConnectTimeoutMs = 5000;
  // How long Open waits for what the server owes before the first data byte.
  static constexpr int kAnswerTimeoutMs = 3000;
  // How long Open tries again, kBusyRetryPauseMs apart, while the server
  // turns the connection away (it may still be letting go of the last one).
  static constexpr int kBusyRetryMs = 1000;
  static constexpr int kBusyRetryPauseMs = 50;
  static constexpr std::size_t kReceiveQueue = 32768;
  static constexpr int kReadIntervalTimeout = 15;
  static constexpr int kReadTotalTimeoutConstant = 250;
  static constexpr int kWriteTotalTimeoutConstant = 250;

  // Makes the connection to name within timeoutMs and returns the connected
  // socket's descriptor (owned by the caller from then on). Throws
  // ECommError(OpenFailed, errno, kind, detail) when it cannot.
  using Connector = std::function<int(const NetworkPortName& name, int timeoutMs)>;
  // The real one: getaddrinfo, a non-blocking connect per address, and the
  // socket options above.
  static int ConnectTcp(const NetworkPortName& name, int timeoutMs);

  // Closes an open port; never throws.
  ~NetworkPort() override;
  NetworkPort(const NetworkPort&) = delete;
  NetworkPort& operator=(const NetworkPort&) = delete;

  // OpenFailed, with errno, a kind (device/linkfailure.h) and a detail a
  // technician can act on (ECommError::Detail), when the name is malformed, does not resolve, the
  // server cannot be reached or refuses, turns the connection away, or
  // refuses or does not answer what the scheme asks before the first data
  // byte. The port stays closed after any failure.
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  // The port's name: rfc2217://HOST:PORT or tcp://HOST:PORT, checked at Open.
  void SetPortName(const std::string& name) override;
  const std::string& PortName() const { return portName_; }
  void SetBaudRate(std::int32_t rate) override;
  void SetByteSize(std::uint8_t bits) override;
  void SetParity(std::uint8_t parity) override;
  void SetStopBits(std::uint8_t code) override;

  void Write(const std::uint8_t* data, std::int32_t count) override;
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count) override;
  std::uint32_t BytesWaiting() override;
  bool WaitForInput(int timeoutMs) override;
  int RoundTripMs() const override { return roundTripMs_; }

  // Sets how long the next Open waits for the server's answers, in ms (0:
  // only what has come by the first look, and no second try).
  void SetAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }

 protected:
  using SteadyClock = std::chrono::steady_clock;

  NetworkPort(NetworkScheme scheme, Connector connector);

  // After the connection is made: what the scheme waits for before the first
  // data byte, until deadline at most. Throws ECommError(OpenFailed, ...)
  // through FailOpen. Sets the round trip when it measures one.
  virtual void Negotiate(SteadyClock::time_point deadline) = 0;
  // Bytes from the server: the data among them goes to Input().
  virtual void Decode(const std::uint8_t* bytes, std::size_t count) = 0;
  // The bytes that carry data to the server.
  virtual std::string Encode(const std::uint8_t* data, std::size_t count) = 0;
  // Bytes the decoding wants sent back (a Telnet answer); "" when none.
  virtual std::string TakeAnswers() { return ""; }
  // Why the stream from the server can no longer be read; "" while it can.
  virtual std::string StreamProblem() const { return ""; }
  // The line settings changed on an open port.
  virtual void LineChanged() {}

  // Reads from the server for up to timeoutMs (0: only what is there),
  // decoding what comes and sending any answers. Returns false when the
  // server has closed the connection or it broke.
  bool Pump(int timeoutMs);
  // Sends bytes within timeoutMs; false with errno set when that fails.
  bool SendAll(const std::string& bytes, int timeoutMs);
  // Releases the connection and raises OpenFailed with kind, error and the
  // detail
  // "The serial server at HOST:PORT " followed by what.
  [[noreturn]] void FailOpen(LinkFailureKind kind, int error, const std::string& what);
  // The server's own words from what it sent before it closed: printable
  // ASCII, one line, at most 200 characters; "" when it said nothing.
  std::string ServerWords() const;
  // What a server that closed the connection before the port was ready said.
  [[noreturn]] void FailClosed();

  static int MillisecondsUntil(SteadyClock::time_point deadline);
  // How many received bytes are kept while the port is not yet ready.
  static constexpr std::size_t kKeptBeforeReady = 256;

  const NetworkPortName& Name() const { return name_; }
  int AnswerTimeoutMs() const { return answerTimeoutMs_; }
  std::deque<std::uint8_t>& Input() { return input_; }
  void SetRoundTripMs(int ms) { roundTripMs_ = ms; }
  std::int32_t baudRate_ = 9600;
  std::uint8_t byteSize_ = 8;
  std::uint8_t parity_ = 0;
  std::uint8_t stopBits_ = 0;

 private:
  void Release();
  // One try of Open: the connection and the negotiation.
  void Connect();
  // The first failure of the connection, for the operation's own kind.
  [[noreturn]] void FailStream(ECommKind kind);

  NetworkScheme scheme_;
  Connector connector_;
  std::string portName_;
  NetworkPortName name_;
  bool open_ = false;
  int fd_ = -1;
  bool closedByServer_ = false;
  int streamError_ = 0;  // errno of a broken connection; 0 while none
  std::deque<std::uint8_t> input_;
  int roundTripMs_ = -1;
  int answerTimeoutMs_ = kAnswerTimeoutMs;
};
