// UploadSession: the lifetime of one upload on the window side. It owns the
// worker thread that speaks the protocol and reports to the GUI thread each
// accepted write and the upload's end; the result carries the failure, when
// there was one. The progress window only draws what it reports. Nothing
// from outside - a quit, a close of the main window - can end it early: it
// ends when the upload sequence ends.
#pragma once

#include <QObject>
#include <memory>
#include <thread>

#include "device/linksettings.h"
#include "upload/uploadsequence.h"

struct Services;

class UploadSession : public QObject {
  Q_OBJECT

 public:
  // services: the messages, the waits, the port and the record of the
  // upload; not owned, must outlive the session. settings: the link's, plan:
  // what is sent; both copied. GUI thread only, as is every call below.
  UploadSession(Services& services, const LinkSettings& settings, UploadPlan plan);
  // Waits for the worker's end when it still runs (serving the GUI thread's
  // events meanwhile, so that its messages are shown), then joins it.
  ~UploadSession() override;
  UploadSession(const UploadSession&) = delete;
  UploadSession& operator=(const UploadSession&) = delete;

  // Opens the port here, on the GUI thread. 0, or -1 after "Unable to open
  // PC COM Port!" was shown; the upload has then ended.
  [[nodiscard]] int OpenPort();

  // Starts the worker: service mode, the plan's writes, and on success "X"
  // and closing the port. Returns at once. Only after OpenPort returned 0,
  // and once.
  void Start();

  // Serves the GUI thread's events until the worker has ended and Ended has
  // been emitted. No quit or close ends this wait early; the messages the
  // worker shows meanwhile are shown here. Returns at once when no worker
  // was started.
  void WaitForEnd();

  // Every write was accepted and "X" was sent (final once Ended came).
  bool Completed() const { return completed_; }

  // Closes the port, shows the power-cycle notice when completed, completes
  // the record and returns how the upload went (upload/uploadsequence.h).
  // Call once, after OpenPort failed or after the end.
  UploadResult Finish();

 signals:
  // One accepted write; emitted on the GUI thread, before Ended.
  void Stepped();
  // The worker has ended; emitted on the GUI thread.
  void Ended(bool completed);

 private:
  class Parts;

  void WorkerEnded(bool completed);

  std::unique_ptr<Parts> parts_;
  std::thread worker_;
  bool running_ = false;  // the worker was started and its end has not come
  bool completed_ = false;
};
