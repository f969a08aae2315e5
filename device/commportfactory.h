// CommPortFactory: the PortFactory of the running programs: for every upload
// a TCommPort, or for a network port name (device/networkportname.h) an
// Rfc2217Port or a TcpPort.
#pragma once

#include "device/portfactory.h"

class CommPortFactory : public PortFactory {
 public:
  // A closed port of the kind device names, given that name. A name of the
  // form SCHEME://... that is not a sound network port name gets a port
  // whose Open fails with the reason.
  std::unique_ptr<SerialPort> MakePort(const std::string& device) override;
};
