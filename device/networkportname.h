// NetworkPortName: a port on a serial server, named rfc2217://HOST:PORT (a
// server that speaks Telnet COM port control) or tcp://HOST:PORT (raw TCP:
// the server owns the line settings). HOST is a name, an IPv4 address, or an
// IPv6 address in brackets; PORT is a TCP port number from 1 to 65535.
#pragma once

#include <optional>
#include <string>

enum class NetworkScheme {
  Rfc2217,  // Telnet with the COM port option: the link sets the line
  RawTcp,   // bytes as they are: the server's own line settings hold
};

struct NetworkPortName {
  NetworkScheme scheme = NetworkScheme::Rfc2217;
  std::string host;  // as written, without the brackets of an IPv6 address
  int port = 0;      // 1 to 65535

  // The name in its one written form: the scheme in lower case, an IPv6
  // address in brackets, the port without leading zeros.
  std::string Text() const;
  // "HOST:PORT", an IPv6 address in brackets, for messages.
  std::string HostAndPort() const;
  // "RFC 2217" or "raw TCP".
  const char* ProtocolText() const;
  // The same server port: host compared without regard to case, and the
  // port number; the scheme does not matter, one port speaks one way.
  bool SameServerPort(const NetworkPortName& other) const;
};

struct ParsedNetworkPortName {
  std::optional<NetworkPortName> name;  // set when the text is a sound network port name
  std::string error;                    // otherwise why not, one sentence; "" when sound
};

// True when text has the form of a network port name ("SCHEME://..."), sound
// or not; device paths never do. Such a name is never opened as a device.
bool LooksLikeNetworkPortName(const std::string& text);

// Parses text (leading and trailing blanks are not allowed). The scheme is
// compared without regard to case. A name that is not of the form above gets
// an error such as "rfc2217://lab-a has no port number: write it as
// rfc2217://HOST:PORT."
ParsedNetworkPortName ParseNetworkPortName(const std::string& text);
