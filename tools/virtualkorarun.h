// One run of the virtual KORA-1: it links a pseudo-terminal where the options
// say, answers the PC on it as the instrument does until SIGTERM, SIGINT or
// SIGHUP, and logs on standard output (see tools/virtualkora.cpp).
#pragma once

#include "tools/virtualkoraoptions.h"

// Serves the line until a signal ends the run, then removes the link.
// Returns the program's exit status: 0 after a signal (or a failed wait for
// the line), 1 when the line, the link, the dump or the signals cannot be set
// up, or no fresh line can be had after a hang-up; what went wrong is then on
// standard error. Call once, from the program's main thread before it starts
// any other: the run blocks the signals it waits for in every thread.
int RunVirtualKora(VirtualKoraOptions options);
