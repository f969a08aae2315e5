// Ends a child process of the test and reaps it.
#pragma once

#include <sys/types.h>

// Sends signal to pid, waits up to 5 seconds for it to end, then kills it
// (SIGKILL) and waits. Returns its exit status, or -1 when a signal ended it.
int StopChild(pid_t pid, int signal);
