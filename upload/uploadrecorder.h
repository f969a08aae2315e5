// UploadRecorder: the programming record of one upload (history/). The upload
// sequence begins the record before the first byte and completes it at the
// end; the port it makes traces the line, and the upload's result gives the
// failure it ended with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/serialport.h"
#include "history/historystore.h"
#include "history/tracewriter.h"
#include "upload/uploadsequence.h"

class Clock;
class TracingPort;

// Use: build it, make the link with Trace(port), and hand it to the
// UploadSequence, which calls Begin and Complete. One object per
// upload, on the sequence's threads one at a time; Traced comes from the
// port on the protocol thread.
class UploadRecorder {
 public:
  // store, clock: not owned, must outlive the recorder. port: the port as
  // chosen (device path or by-id name), described through udev at Begin.
  UploadRecorder(HistoryStore& store, Clock& clock, std::string port);
  ~UploadRecorder();
  UploadRecorder(const UploadRecorder&) = delete;
  UploadRecorder& operator=(const UploadRecorder&) = delete;

  // The port to give the link: port (a TCommPort when null) behind a
  // TracingPort that notes every byte for this record. The recorder must
  // outlive it.
  std::unique_ptr<SerialPort> Trace(std::unique_ptr<SerialPort> port);

  // Writes the record: data (what, the data, source file and SHA-256 from the
  // plan) with the time, user, host, version, this process, the port and its
  // adapter, and the link's DELAY and ECHOGRACE (ms). Committed when it
  // returns. Time 0 of the trace is now.
  void Begin(const UploadStart& data, int commandDelayMs, int echoGraceMs);

  // Writes the end from result: programmed when completed, otherwise failed
  // with the text of its failure (the last message the link showed). Takes what the port still
  // holds and waits until the whole trace is stored.
  void Complete(const UploadResult& result);

  // The record's id; 0 before Begin or when history is not being kept.
  std::int64_t Id() const { return id_; }

  // For TracingPort: microseconds since Begin, bytes to store, and that the
  // port is going.
  std::int64_t Micros();
  void Traced(UploadTrace bytes);
  void PortGone(const TracingPort* port);

 private:
  HistoryStore& store_;
  Clock& clock_;
  std::string port_;
  std::int64_t id_ = 0;
  std::int64_t startMicros_ = 0;
  bool begun_ = false;
  std::unique_ptr<TraceWriter> writer_;
  TracingPort* tracing_ = nullptr;  // the port Trace made, while it lives
};

// The UTC time now in ISO 8601 to the millisecond, e.g. "2026-12-09T15:41:58.123Z".
std::string UtcNowText();
