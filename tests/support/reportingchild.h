// Starting a helper server for a test that reports through a pipe once it is
// ready (Xvfb -displayfd, dbus-daemon --print-address), and stopping it.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

struct ReportingChild {
  pid_t pid = -1;
  std::string line;  // the first line it reported, without its newline
};

// Starts argv[0] (looked up in PATH) with argv, where "{fd}" in an argument
// becomes the number of the pipe's writing end, and returns once the first
// line has come through that pipe. ownGroup: the child leads a process group
// of its own, which its own children join, so that StopChild ends them all.
// Throws std::runtime_error naming what when the child cannot be started, ends
// before it reports, or does not report within timeoutMs; it is stopped then.
ReportingChild StartReportingChild(const std::vector<std::string>& argv, int timeoutMs,
                                   bool ownGroup, const std::string& what);

// Sends SIGTERM to the child (to its whole group when it leads one) and waits
// for it.
void StopChild(pid_t pid, bool ownGroup);
