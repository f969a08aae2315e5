// The command line of the virtual KORA-1 (tools/virtualkora.cpp): what it
// offers, read into options. Reads no files and starts nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/virtualinstrument.h"

struct VirtualKoraOptions {
  std::string link;        // where to link the pseudo-terminal; empty: GetVirtualKoraLinkPath()
  std::string dump;        // the file that keeps the memory; empty: none
  int echoDelayMs = 0;     // each answer this long after the byte it answers (0 to 60000)
  int echoJitterMs = 0;    // and a further 0 to this many ms drawn at random (0 to 60000)
  std::uint32_t seed = 1;  // the seed of that draw
  bool trace = false;      // log every byte received and sent
  VirtualInstrument::Options instrument;  // the service code (kServiceCodeText by default), faults
};

// What the command line asks for.
struct VirtualKoraCommand {
  enum class Action {
    Run,            // serve the line with options
    Help,           // print VirtualKoraUsage() on standard output
    RuntimeFolder,  // print the private runtime folder
    Usage,          // a wrong argument: print the usage on standard error, status 2
  };
  Action action = Action::Run;
  VirtualKoraOptions options;
};

// Reads args (those after the program's name) in order; "--help" (or "-h")
// and "--runtime-folder" end the reading where they stand, so a wrong
// argument after them is not seen.
VirtualKoraCommand ParseVirtualKoraArgs(const std::vector<std::string>& args);

// The text --help prints.
const char* VirtualKoraUsage();
