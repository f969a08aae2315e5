#include "device/commportfactory.h"

#include "device/commport.h"
#include "device/networkportname.h"
#include "device/rfc2217port.h"
#include "device/tcpport.h"

std::unique_ptr<SerialPort> CommPortFactory::MakePort(const std::string& device) {
  std::unique_ptr<SerialPort> port;
  const ParsedNetworkPortName network = ParseNetworkPortName(device);
  if (network.name && network.name->scheme == NetworkScheme::RawTcp) {
    port = std::make_unique<TcpPort>();
  } else if (network.name || LooksLikeNetworkPortName(device)) {
    // A malformed network name is never opened as a device path: its open
    // fails with the parser's words.
    port = std::make_unique<Rfc2217Port>();
  } else {
    port = std::make_unique<TCommPort>();
  }
  port->SetPortName(device);
  return port;
}
