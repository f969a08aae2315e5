#include "device/networkportname.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kRfc2217Prefix = "rfc2217://";
constexpr const char* kTcpPrefix = "tcp://";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A host name: letters, digits, hyphens and dots, as DNS names and dotted
// IPv4 addresses are written, at most 253 characters; no empty label.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) {
    return false;
  }
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.'; });
}

bool IsIpv6Address(const std::string& host) {
  in6_addr address{};
  return ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

ParsedNetworkPortName Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::string NetworkPortName::HostAndPort() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string NetworkPortName::Text() const {
  return std::string(scheme == NetworkScheme::Rfc2217 ? kRfc2217Prefix : kTcpPrefix) +
         HostAndPort();
}

const char* NetworkPortName::ProtocolText() const {
  return scheme == NetworkScheme::Rfc2217 ? "RFC 2217" : "raw TCP";
}

bool NetworkPortName::SameServerPort(const NetworkPortName& other) const {
  return port == other.port && Lower(host) == Lower(other.host);
}

bool LooksLikeNetworkPortName(const std::string& text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

ParsedNetworkPortName ParseNetworkPortName(const std::string& text) {
  const std::string usage = " write it as rfc2217://HOST:PORT or tcp://HOST:PORT.";
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string::npos) return Refuse(text + " is no network port name:" + usage);
  const std::string scheme = Lower(text.substr(0, schemeEnd));
  NetworkPortName name;
  if (scheme == "rfc2217") {
    name.scheme = NetworkScheme::Rfc2217;
  } else if (scheme == "tcp") {
    name.scheme = NetworkScheme::RawTcp;
  } else {
    return Refuse(text + " names an unknown protocol \"" + text.substr(0, schemeEnd) +
                  "\":" + usage);
  }
  const std::string rest = text.substr(schemeEnd + 3);
  std::string portText;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) return Refuse(text + " has an unclosed \"[\":" + usage);
    name.host = rest.substr(1, close - 1);
    if (!IsIpv6Address(name.host)) {
      return Refuse(text + ": \"" + name.host + "\" is no IPv6 address.");
    }
    if (close + 1 >= rest.size() || rest[close + 1] != ':') {
      return Refuse(text + " has no port number:" + usage);
    }
    portText = rest.substr(close + 2);
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return Refuse(text + " has no port number:" + usage);
    name.host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (name.host.find(':') != std::string::npos) {
      return Refuse(text + ": an IPv6 address is written in brackets, as [::1]:2001.");
    }
    if (!IsHostName(name.host)) {
      return Refuse(text + ": \"" + name.host + "\" is no host name or address.");
    }
  }
  const bool digits = !portText.empty() && portText.size() <= 5 &&
                      std::all_of(portText.begin(), portText.end(),
                                  [](unsigned char c) { return std::isdigit(c) != 0; });
  const int port = digits ? std::stoi(portText) : 0;
  if (port < 1 || port > 65535) {
    return Refuse(text + ": the port number must be a whole number from 1 to 65535.");
  }
  name.port = port;
  return {name, ""};
}
