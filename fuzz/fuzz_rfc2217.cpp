// Fuzzes what a serial server sends to an RFC 2217 port: the bytes are the
// server's whole side of the connection, after which it closes. The Telnet
// session must end Ready, Refused or Broken or wait on, never crash; the
// port's open must succeed or fail with a kind and a reason; what an open
// port reads is bounded.
//
// Long run (from the project folder, after cmake --preset fuzz and
// cmake --build --preset fuzz --target fuzz_rfc2217):
//   mkdir -p build/fuzz/corpus-rfc2217
//   build/fuzz/fuzz/fuzz_rfc2217 build/fuzz/corpus-rfc2217 -max_len=4096 -jobs=2
//   -max_total_time=3600
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/ecommerror.h"
#include "device/rfc2217port.h"
#include "device/rfc2217session.h"

namespace {

// The session alone, fed in pieces whose sizes the first byte chooses.
void FuzzSession(const std::uint8_t* data, std::size_t size) {
  Rfc2217Session session;
  session.Start(ComPortLine{});
  const std::size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
  for (std::size_t at = 0; at < size; at += piece) {
    session.Receive(data + at, std::min(piece, size - at));
    const std::string outgoing = session.TakeOutgoing();
    if (session.CurrentState() != Rfc2217Session::State::Ready &&
        session.CurrentState() != Rfc2217Session::State::Negotiating && session.Problem().empty()) {
      std::abort();  // a failed session always says why
    }
    if (outgoing.size() > 64 * 1024) std::abort();
  }
  // Data is never more than what came.
  if (session.Data().size() > size) std::abort();
  const std::uint8_t out[] = {0xFF, 'A'};
  session.SendData(out, sizeof out);
  if (session.TakeOutgoing().find("\xFF\xFF"
                                  "A") == std::string::npos)
    std::abort();
}

// The port over a socket pair whose far end said data and closed.
void FuzzPort(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = ::write(pair[0], data + sent, size - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(pair[0]);
  int client = pair[1];
  Rfc2217Port port([&client](const NetworkPortName&, int) {
    const int fd = client;
    client = -1;
    return fd;
  });
  port.SetPortName("rfc2217://server:2001");
  port.SetAnswerTimeout(0);
  try {
    port.Open();
  } catch (const ECommError& error) {
    if (error.Kind() != ECommKind::OpenFailed || error.Detail().empty()) std::abort();
  }
  if (client >= 0) ::close(client);
  if (!port.IsOpen()) return;
  std::uint8_t buffer[64];
  try {
    while (port.WaitForInput(0)) {
      if (port.Read(buffer, sizeof buffer) > sizeof buffer) std::abort();
    }
  } catch (const ECommError& error) {
    if (error.Kind() != ECommKind::ReadFailed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession(data, size);
  FuzzPort(data, size);
  return 0;
}
