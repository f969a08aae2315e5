// The network ports the user added on the Settings tab, kept in korapc.ini
// so that they are offered at every start and by korapc-program
// --list-ports: section "NETWORKPORTS", keys "PORT1", "PORT2", ... in the
// order they were added, each a network port name in its written form
// (device/networkportname.h).
#pragma once

#include <string>
#include <vector>

// The remembered names in the order added; a key that holds no sound network
// port name is passed over, and the list ends at the first missing key (at
// most kMaxNetworkPorts).
std::vector<std::string> RememberedNetworkPorts(const std::string& settingsPath);

// Adds name, written as NetworkPortName::Text gives it, after the others
// unless it is there already. Returns false when name is no sound network
// port name, the list is full, or the file cannot be written.
bool RememberNetworkPort(const std::string& settingsPath, const std::string& name);

inline constexpr int kMaxNetworkPorts = 64;
