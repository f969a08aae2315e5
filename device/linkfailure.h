// LinkFailure: why the instrument link failed, as a value that travels up
// from TKORAComm through the upload sequence into the upload's result, the
// programming record and korapc-program's summary. The link still shows each
// failure to the user; this is what it showed, and why, for whoever reads it
// later. Read the kind, never the sentence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every way the link can fail. A new kind is a name here and a row in the
// table of linkfailure.cpp, which gives its stable code; korapc-program(1)
// lists the codes (packaging/korapc-program.1).
enum class LinkFailureKind : std::uint8_t {
  None,  // no failure
  // The port would not open.
  NoPortChosen,          // the port name is empty
  PortInUse,             // another program holds the device (EBUSY, a lock)
  PortNotFound,          // no such device, or it went (ENOENT, ENODEV, ENXIO)
  PortPermissionDenied,  // the user may not open the device (EACCES, EPERM)
  NotASerialPort,        // the device is no serial port (ENOTTY)
  PortNotOpened,         // the device would not open for any other reason
  // The open port.
  PortNotAccessible,  // an operation on a port that is not open
  WriteFailed,        // the system refused a write
  ReadFailed,         // the system refused a read, a queue query or a wait
  // The protocol.
  InvalidCommand,     // a command the instrument could not take was refused unsent
  NotResponding,      // no answer to the service-mode request
  WrongServiceCode,   // the instrument answered the service-mode request with "Z"
  VerifyError,        // status "N": memory program or verify error
  InvalidStatus,      // status "R": invalid status message
  InvalidData,        // status "T": invalid data value
  MissingParameter,   // status "U": missing address or data parameter
  InvalidAddress,     // status "Y": invalid address value
  IncorrectReply,     // a byte that is neither the echo nor a status letter
  StoppedResponding,  // seven sends of one character went unanswered
  // Beside the link.
  Unexpected,  // the upload ended in an error of the program itself
};

struct LinkFailure {
  LinkFailureKind kind = LinkFailureKind::None;
  // The system's error number (errno) behind the failure; 0 when there is none.
  int systemError = 0;
  // The message box as shown (Windows-1252); empty when nothing was shown.
  std::string caption;
  std::string text;

  bool Failed() const { return kind != LinkFailureKind::None; }
};

// The stable code of kind, lower case with hyphens, e.g. "not-responding";
// "" for None. Scripts rely on these: never change one.
const char* FailureCode(LinkFailureKind kind);

// Every kind but None, in the order of the enumeration.
std::vector<LinkFailureKind> AllFailureKinds();

// Why a port would not open, from the port name as chosen and the errno of
// the failure: the one place where an errno of opening becomes a kind.
// Returns one of the port-opening kinds above.
LinkFailureKind OpenFailureKind(const std::string& device, int error);
