// Runs ser2net for one test, in front of a serial device (the virtual
// KORA-1's link): one RFC 2217 port and one raw TCP port on 127.0.0.1, each
// taking one connection at a time, with the device's modem lines ignored
// (a pseudo-terminal has none).
#pragma once

#include <sys/types.h>

#include <string>

#include "support/tempdir.h"

class Ser2netHost {
 public:
  // Starts ser2net -n -d -c FILE on two free ports and waits until both
  // take connections. Throws std::runtime_error when ser2net is missing or
  // does not come up within 5 seconds.
  explicit Ser2netHost(const std::string& device);
  // Stops ser2net (SIGTERM, then SIGKILL); prints its output when the
  // running test has failed.
  ~Ser2netHost();
  Ser2netHost(const Ser2netHost&) = delete;
  Ser2netHost& operator=(const Ser2netHost&) = delete;

  // "rfc2217://127.0.0.1:PORT" and "tcp://127.0.0.1:PORT".
  std::string Rfc2217Url() const;
  std::string TcpUrl() const;
  int Rfc2217Port() const { return rfc2217Port_; }

  // Kills ser2net at once (SIGKILL), as a server that crashes or loses power.
  void Kill();
  // What ser2net wrote so far.
  std::string Output() const { return TempDir::ReadAll(output_); }

 private:
  bool Start(const std::string& device);
  void Stop(int signal);

  TempDir dir_;
  std::string output_;
  int rfc2217Port_ = 0;
  int tcpPort_ = 0;
  pid_t pid_ = -1;
};
