#include "machine/networkports.h"

#include <algorithm>

#include "common/settingsfile.h"
#include "device/networkportname.h"

namespace {

constexpr const char* kSection = "NETWORKPORTS";

std::string Key(int index) { return "PORT" + std::to_string(index + 1); }

}  // namespace

std::vector<std::string> RememberedNetworkPorts(const std::string& settingsPath) {
  const SettingsFile ini(settingsPath);
  std::vector<std::string> names;
  for (int i = 0; i < kMaxNetworkPorts; ++i) {
    const std::string text = ini.ReadString(kSection, Key(i), "");
    if (text.empty()) break;
    const ParsedNetworkPortName parsed = ParseNetworkPortName(text);
    if (parsed.name) names.push_back(parsed.name->Text());
  }
  return names;
}

bool RememberNetworkPort(const std::string& settingsPath, const std::string& name) {
  const ParsedNetworkPortName parsed = ParseNetworkPortName(name);
  if (!parsed.name) return false;
  const std::string text = parsed.name->Text();
  SettingsFile ini(settingsPath);
  int count = 0;
  while (count < kMaxNetworkPorts && !ini.ReadString(kSection, Key(count), "").empty()) {
    if (ini.ReadString(kSection, Key(count), "") == text) return true;
    ++count;
  }
  if (count == kMaxNetworkPorts) return false;
  return ini.WriteString(kSection, Key(count), text);
}
