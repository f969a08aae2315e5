// The auto-selection upload through a real ser2net on localhost, in front of
// the virtual KORA-1, against the same upload straight into the virtual
// KORA-1's pseudo-terminal, measured side by side in one run.
//
// Prints:
//   auto selections, direct: wall <ms> ms
//   auto selections, ser2net rfc2217: wall <ms> ms, ratio <r> (target at most 1.02)
//   auto selections, ser2net tcp: wall <ms> ms, ratio <r> (target at most 1.02)
//   auto selections, ser2net rfc2217, answers after 2 ms, DELAY 0: wall <ms> ms,
//     limit <ms> ms (0.4 of the DELAY-10 floor): met | MISSED
// The network adds a round trip on localhost per character, well under a
// millisecond, and TCP_NODELAY keeps each echo from waiting.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "autoselect/autoselectupload.h"
#include "bench/uploadbench.h"
#include "common/messagesink.h"
#include "common/programstrings.h"
#include "common/systemclock.h"
#include "device/commportfactory.h"
#include "device/koracomm.h"
#include "device/progresssink.h"
#include "support/ser2nethost.h"
#include "support/virtualkorahost.h"

namespace {

// The floor of the full auto selections at DELAY 10 (bench_upload), in ms.
constexpr double kDelay10FloorMs = 35690;

// The upload as the pages run it, through the port the programs would make
// for port; wall time in ms, or -1 when it failed.
double AutoSelectionsMs(const std::string& port, int delayMs) {
  LinkSettings settings;
  settings.portName = port;
  settings.commandDelay = delayMs;
  settings.serviceCode = kora::kServiceCodeText;
  PrintingSink sink;
  SystemClock clock;
  NoProgress progress;
  const auto start = std::chrono::steady_clock::now();
  TKORAComm link(settings, sink, clock, CommPortFactory().MakePort(port));
  const bool ok = link.OpenPort() == 0 && link.EnterServiceMode() == 0 &&
                  WriteAutoSelections(FullAutoSelections(), link, progress) == 0;
  if (ok) {
    link.ExitServiceMode();
    link.ClosePort();
  }
  if (!ok || sink.count != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  ::setenv("KORAPC_VIRTUAL_KORA", VIRTUALKORA_PATH, 1);
  double direct = -1;
  {
    VirtualKoraHost kora;
    direct = AutoSelectionsMs(kora.LinkPath(), 10);
  }
  std::printf("auto selections, direct: wall %.0f ms\n", direct);
  for (const bool rfc2217 : {true, false}) {
    VirtualKoraHost kora;
    Ser2netHost server(kora.LinkPath());
    const double wall = AutoSelectionsMs(rfc2217 ? server.Rfc2217Url() : server.TcpUrl(), 10);
    std::printf("auto selections, ser2net %s: wall %.0f ms, ratio %.3f (target at most 1.02)\n",
                rfc2217 ? "rfc2217" : "tcp", wall, wall / direct);
    std::fflush(stdout);
  }
  {
    // An instrument that answers as a real UART at 9600 baud does, after 2 ms.
    VirtualKoraHost kora({"--echo-delay", "2"});
    Ser2netHost server(kora.LinkPath());
    const double wall = AutoSelectionsMs(server.Rfc2217Url(), 0);
    const double limit = 0.4 * kDelay10FloorMs;
    std::printf(
        "auto selections, ser2net rfc2217, answers after 2 ms, DELAY 0: wall %.0f ms, limit %.0f "
        "ms (0.4 of the DELAY-10 floor): %s\n",
        wall, limit, wall >= 0 && wall <= limit ? "met" : "MISSED");
  }
  return direct < 0 ? 1 : 0;
}
