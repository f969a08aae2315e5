#include "support/xvfbserver.h"

#include "support/reportingchild.h"

XvfbServer::XvfbServer(int timeoutMs) {
  // Xvfb picks a free display number and writes it to the pipe once ready.
  const ReportingChild child = StartReportingChild(
      {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, timeoutMs,
      false, "Xvfb");
  pid_ = child.pid;
  display_ = ":" + child.line;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) StopChild(pid_, false);
}
