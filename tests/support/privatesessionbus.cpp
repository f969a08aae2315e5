#include "support/privatesessionbus.h"

#include <cstdlib>

#include "support/reportingchild.h"

PrivateSessionBus::PrivateSessionBus(int timeoutMs) {
  const ReportingChild child =
      StartReportingChild({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                          timeoutMs, true, "dbus-daemon");
  pid_ = child.pid;
  address_ = child.line;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) StopChild(pid_, true);
}
