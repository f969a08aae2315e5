#include "device/forwardingport.h"

#include <utility>

ForwardingPort::ForwardingPort(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}

void ForwardingPort::Open() { inner_->Open(); }
void ForwardingPort::Close() { inner_->Close(); }
bool ForwardingPort::IsOpen() const { return inner_->IsOpen(); }
void ForwardingPort::SetPortName(const std::string& name) { inner_->SetPortName(name); }
void ForwardingPort::SetBaudRate(std::int32_t rate) { inner_->SetBaudRate(rate); }
void ForwardingPort::SetByteSize(std::uint8_t bits) { inner_->SetByteSize(bits); }
void ForwardingPort::SetParity(std::uint8_t parity) { inner_->SetParity(parity); }
void ForwardingPort::SetStopBits(std::uint8_t code) { inner_->SetStopBits(code); }
void ForwardingPort::Write(const std::uint8_t* data, std::int32_t count) {
  inner_->Write(data, count);
}
std::uint32_t ForwardingPort::Read(std::uint8_t* buffer, std::uint32_t count) {
  return inner_->Read(buffer, count);
}
std::uint32_t ForwardingPort::BytesWaiting() { return inner_->BytesWaiting(); }
void ForwardingPort::MarkSecret(bool secret) { inner_->MarkSecret(secret); }
bool ForwardingPort::WaitForInput(int timeoutMs) { return inner_->WaitForInput(timeoutMs); }
