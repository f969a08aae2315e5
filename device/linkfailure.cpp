#include "device/linkfailure.h"

#include <cerrno>
#include <iterator>

namespace {

struct KindCode {
  LinkFailureKind kind;
  const char* code;
};

// One row per kind but None, in the order of the enumeration.
constexpr KindCode kCodes[] = {
    {LinkFailureKind::NoPortChosen, "no-port-chosen"},
    {LinkFailureKind::PortInUse, "port-in-use"},
    {LinkFailureKind::PortNotFound, "port-not-found"},
    {LinkFailureKind::PortPermissionDenied, "port-permission-denied"},
    {LinkFailureKind::NotASerialPort, "not-a-serial-port"},
    {LinkFailureKind::PortNotOpened, "port-not-opened"},
    {LinkFailureKind::PortNotAccessible, "port-not-accessible"},
    {LinkFailureKind::WriteFailed, "write-failed"},
    {LinkFailureKind::ReadFailed, "read-failed"},
    {LinkFailureKind::InvalidCommand, "invalid-command"},
    {LinkFailureKind::NotResponding, "not-responding"},
    {LinkFailureKind::WrongServiceCode, "wrong-service-code"},
    {LinkFailureKind::VerifyError, "verify-error"},
    {LinkFailureKind::InvalidStatus, "invalid-status"},
    {LinkFailureKind::InvalidData, "invalid-data"},
    {LinkFailureKind::MissingParameter, "missing-parameter"},
    {LinkFailureKind::InvalidAddress, "invalid-address"},
    {LinkFailureKind::IncorrectReply, "incorrect-reply"},
    {LinkFailureKind::StoppedResponding, "stopped-responding"},
    {LinkFailureKind::Unexpected, "unexpected"},
};

}  // namespace

const char* FailureCode(LinkFailureKind kind) {
  for (const KindCode& row : kCodes) {
    if (row.kind == kind) return row.code;
  }
  return "";
}

std::vector<LinkFailureKind> AllFailureKinds() {
  std::vector<LinkFailureKind> kinds;
  kinds.reserve(std::size(kCodes));
  for (const KindCode& row : kCodes) kinds.push_back(row.kind);
  return kinds;
}

LinkFailureKind OpenFailureKind(const std::string& device, int error) {
  if (device.empty()) return LinkFailureKind::NoPortChosen;
  switch (error) {
    case EACCES:
    case EPERM:
      return LinkFailureKind::PortPermissionDenied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return LinkFailureKind::PortNotFound;
    case EBUSY:
    case EWOULDBLOCK:
      return LinkFailureKind::PortInUse;
    case ENOTTY:
      return LinkFailureKind::NotASerialPort;
    default:
      return LinkFailureKind::PortNotOpened;
  }
}
