// virtualkora: a stand-in KORA-1 instrument on a pseudo-terminal, so that
// KORApc can be tried and tested with no instrument attached.
//
// Usage: virtualkora [options]
//   --link PATH           where to link the pseudo-terminal (default ttyKORA1 in
//                         the user's private runtime folder, the path KORApc's
//                         port list offers); an existing symbolic link there is
//                         replaced, anything else is refused
//   --runtime-folder      print that private runtime folder ($XDG_RUNTIME_DIR,
//                         or /tmp/korapc-UID made with mode 0700) and exit
//   --dump FILE           keep the 1024-byte memory in FILE: each stored byte is
//                         in the file before its V goes out (the file is mapped
//                         shared, so the answer waits for no disk)
//   --service-code CODE   the service code that is accepted (default 5173920468);
//                         any other is answered Z
//   --service-answer A    answer every service-mode request with A instead:
//                         one character (e.g. Z or Q), "zero" or "none"
//   --hangup-service K    hang up on byte K (1 to 12) of the first service-mode request
//   --fault KIND@N[:C]    inject a fault at character C (default 1) of the N-th
//                         memory write command (counted from 1 since the start);
//                         repeatable. KIND:
//                           lose    the character is lost once (no echo; the PC resends it)
//                           zero    the character is answered with a zero byte once
//                           echo    the character is echoed wrongly (next digit, or ?)
//                           silent  nothing is answered from there until the next
//                                   service-mode request
//                           hangup  the line is hung up (a fresh one is linked at once)
//                           N R T U Y  the command's final R is answered with that
//                                   status letter and nothing is stored (C unused)
//   --echo-delay MS       send every answer MS milliseconds after the byte it answers
//                         (a slow instrument or USB adapter); bytes keep being
//                         received meanwhile
//   --echo-jitter MS      add to each answer a further delay drawn evenly from 0 to
//                         MS milliseconds (to microseconds); answers never overtake
//   --seed N              the seed of that random draw (default 1): the same seed
//                         gives the same delays
//   --trace               also log every byte received and sent, with the time in
//                         µs on the monotonic clock (as "rx 41 at 12345678")
//   --help
//
// The instrument echoes every character of a memory write command "A" address
// "D" data "R" and answers the final R with V (stored), U (missing or malformed
// address or data), Y (address above 1023) or T (data above 255). The request
// "M" "S" and ten code digits is answered S or Z; "X" ends service mode and is
// not answered. Outside service mode nothing is answered. Memory starts erased
// (0xFF). Every request, command and fault is logged on standard output, one
// line each, after the answer has gone out and by a thread of its own, so that
// no answer waits for the log. SIGUSR1 logs "SIGUSR1: log and dump up to date"
// once every earlier line is on its way out. The answering thread runs at
// real-time priority where the system allows it, so that busy programs do not
// delay its answers. SIGTERM and SIGINT end the program and remove the link.
//
// Each time the PC's last descriptor of the line closes, even when the PC was
// killed with the port still taken for exclusive use, a fresh pseudo-terminal
// is linked in its place ("the PC closed /dev/pts/N; now on /dev/pts/M"), so
// the next open always finds a free line. A PC that opens the old line again
// within a second (it read the link just before it moved) is still answered.
#include <cstdio>
#include <string>
#include <vector>

#include "common/runtimefolder.h"
#include "tools/virtualkoraoptions.h"
#include "tools/virtualkorarun.h"

int main(int argc, char** argv) {
  const VirtualKoraCommand command =
      ParseVirtualKoraArgs(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case VirtualKoraCommand::Action::Help:
      std::fputs(VirtualKoraUsage(), stdout);
      return 0;
    case VirtualKoraCommand::Action::RuntimeFolder: {
      const std::string folder = GetRuntimeFolder();
      if (folder.empty()) {
        std::fputs("virtualkora: no private runtime folder (see --help)\n", stderr);
        return 1;
      }
      std::printf("%s\n", folder.c_str());
      return 0;
    }
    case VirtualKoraCommand::Action::Usage:
      std::fputs(VirtualKoraUsage(), stderr);
      return 2;
    case VirtualKoraCommand::Action::Run:
      break;
  }
  return RunVirtualKora(command.options);
}
