// ForwardingPort: a serial port that passes every operation on to another
// port it owns. A port that only adds to some operations (one that traces
// the line, one a test watches) derives from it and overrides just those.
#pragma once

#include <memory>

#include "device/serialport.h"

class ForwardingPort : public SerialPort {
 public:
  // inner: the port that speaks to the line; owned, never null.
  explicit ForwardingPort(std::unique_ptr<SerialPort> inner);

  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  void SetPortName(const std::string& name) override;
  void SetBaudRate(std::int32_t rate) override;
  void SetByteSize(std::uint8_t bits) override;
  void SetParity(std::uint8_t parity) override;
  void SetStopBits(std::uint8_t code) override;
  void Write(const std::uint8_t* data, std::int32_t count) override;
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count) override;
  std::uint32_t BytesWaiting() override;
  void MarkSecret(bool secret) override;
  bool WaitForInput(int timeoutMs) override;

 protected:
  SerialPort& Inner() { return *inner_; }

 private:
  std::unique_ptr<SerialPort> inner_;
};
