// A D-Bus session bus of a test's own, so that what it starts on the bus (the
// accessibility bus a screen reader uses) is private to it and ends with it.
#pragma once

#include <sys/types.h>
#include <string>

class PrivateSessionBus {
 public:
  // Starts dbus-daemon --session and points DBUS_SESSION_BUS_ADDRESS at it.
  // The services it starts on demand (at-spi-bus-launcher and the
  // accessibility bus) get the environment of this moment: set DISPLAY and
  // XDG_RUNTIME_DIR first. They run in the daemon's process group. Throws
  // std::runtime_error when the daemon does not report within timeoutMs.
  explicit PrivateSessionBus(int timeoutMs = 30000);
  // Stops the daemon and everything in its process group.
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};
