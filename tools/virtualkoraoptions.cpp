#include "tools/virtualkoraoptions.h"

#include <cerrno>
#include <cstdlib>

#include "common/programstrings.h"

namespace {

constexpr const char* kUsage =
    "Usage: virtualkora [--link PATH] [--dump FILE] [--service-code CODE]\n"
    "                   [--service-answer CHAR|zero|none] [--hangup-service K]\n"
    "                   [--fault KIND@N[:C]]... [--echo-delay MS] [--echo-jitter MS]\n"
    "                   [--seed N] [--trace] [--runtime-folder] [--help]\n"
    "A virtual KORA-1 instrument on a pseudo-terminal linked at PATH (default ttyKORA1 in\n"
    "the private runtime folder that --runtime-folder prints, where KORApc looks for it).\n"
    "  --dump FILE          keep the 1024-byte memory in FILE, each stored byte there\n"
    "                       before its V goes out\n"
    "  --service-code CODE  the accepted service code (default 5173920468)\n"
    "  --service-answer A   answer service-mode requests with A (a character, zero or none)\n"
    "  --hangup-service K   hang up on byte K of the first service-mode request\n"
    "  --fault KIND@N[:C]   fault at character C (default 1) of the N-th write command:\n"
    "                       lose, zero, echo, silent, hangup, or a status letter N R T U Y\n"
    "  --echo-delay MS      send every answer MS ms after the byte it answers\n"
    "                       (a slow instrument or USB adapter)\n"
    "  --echo-jitter MS     and a further 0 to MS ms, drawn at random for each answer\n"
    "  --seed N             the seed of that draw (default 1)\n"
    "  --trace              log every byte received and sent, with its time in µs\n"
    "Memory starts erased (0xFF). Requests, commands and faults are logged on standard\n"
    "output. Answers at real-time priority where the system allows it (the log says).\n"
    "SIGUSR1 logs \"SIGUSR1: log and dump up to date\" after every earlier line;\n"
    "SIGTERM or SIGINT end the program and remove the link.\n";

// A whole number from 0 to 60000 (a minute), or -1.
int Milliseconds(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0 || value > 60000) return -1;
  return static_cast<int>(value);
}

// Takes the value of an option that has one into options; false when the
// value is wrong or the option unknown.
bool TakeValue(const std::string& option, const std::string& value, VirtualKoraOptions& options) {
  VirtualInstrument::Options& instrument = options.instrument;
  if (option == "--link") {
    options.link = value;
  } else if (option == "--dump") {
    options.dump = value;
  } else if (option == "--service-code") {
    instrument.serviceCode = value;
  } else if (option == "--service-answer") {
    if (value == "none") {
      instrument.serviceAnswer = std::string();
    } else if (value == "zero") {
      instrument.serviceAnswer = std::string(1, '\0');
    } else if (value.size() == 1) {
      instrument.serviceAnswer = value;
    } else {
      return false;
    }
  } else if (option == "--hangup-service") {
    instrument.hangUpAtServiceByte = std::atoi(value.c_str());
    return instrument.hangUpAtServiceByte >= 1 && instrument.hangUpAtServiceByte <= 12;
  } else if (option == "--fault") {
    const auto fault = InstrumentFault::Parse(value);
    if (!fault) return false;
    instrument.faults.push_back(*fault);
  } else if (option == "--echo-delay") {
    options.echoDelayMs = Milliseconds(value);
    return options.echoDelayMs >= 0;
  } else if (option == "--echo-jitter") {
    options.echoJitterMs = Milliseconds(value);
    return options.echoJitterMs >= 0;
  } else if (option == "--seed") {
    char* end = nullptr;
    const unsigned long seed = std::strtoul(value.c_str(), &end, 10);
    if (*end != '\0' || end == value.c_str()) return false;
    options.seed = static_cast<std::uint32_t>(seed);
  } else {
    return false;
  }
  return true;
}

}  // namespace

const char* VirtualKoraUsage() { return kUsage; }

VirtualKoraCommand ParseVirtualKoraArgs(const std::vector<std::string>& args) {
  VirtualKoraCommand command;
  command.options.instrument.serviceCode = kora::kServiceCodeText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      command.action = VirtualKoraCommand::Action::Help;
      return command;
    }
    if (arg == "--runtime-folder") {
      command.action = VirtualKoraCommand::Action::RuntimeFolder;
      return command;
    }
    if (arg == "--trace") {
      command.options.trace = true;
    } else if (i + 1 >= args.size() || !TakeValue(arg, args[i + 1], command.options)) {
      command.action = VirtualKoraCommand::Action::Usage;
      return command;
    } else {
      ++i;
    }
  }
  return command;
}
