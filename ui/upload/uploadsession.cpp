#include "ui/upload/uploadsession.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "device/koracomm.h"
#include "device/portfactory.h"
#include "device/progresssink.h"
#include "services/services.h"
#include "ui/upload/guithreadmessagesink.h"
#include "upload/uploadrecorder.h"

namespace {

// Hands each step from the worker to the session on the GUI thread without
// waiting for the paint.
class GuiThreadSteps : public ProgressSink {
 public:
  explicit GuiThreadSteps(UploadSession& session) : session_(session) {}
  void StepProgress() override {
    QMetaObject::invokeMethod(
        &session_, [session = &session_] { emit session->Stepped(); }, Qt::QueuedConnection);
  }

 private:
  UploadSession& session_;
};

}  // namespace

// What one upload is made of, in the order it is built and the reverse
// order it goes: the link's messages reach the GUI thread, the record
// traces the port, the link closes the port as it goes.
class UploadSession::Parts {
 public:
  Parts(UploadSession& session, Services& services, const LinkSettings& settings, UploadPlan plan)
      : messages(session, services.messages),
        recorder(services.history, services.clock, settings.portName),
        link(settings, messages, services.clock,
             recorder.Trace(services.ports.MakePort(settings.portName))),
        sequence(link, std::move(plan), &recorder),
        steps(session) {}

  GuiThreadMessageSink messages;
  UploadRecorder recorder;
  TKORAComm link;
  UploadSequence sequence;
  GuiThreadSteps steps;
};

UploadSession::UploadSession(Services& services, const LinkSettings& settings, UploadPlan plan)
    : parts_(std::make_unique<Parts>(*this, services, settings, std::move(plan))) {}

UploadSession::~UploadSession() {
  // Only a quit that bypassed every guard (QCoreApplication::exit) ends the
  // program's loop while a worker runs; the worker may then be waiting for a
  // message box, so its end is awaited here with the events served.
  WaitForEnd();
  if (worker_.joinable()) worker_.join();
}

int UploadSession::OpenPort() { return parts_->sequence.OpenPort(); }

void UploadSession::Start() {
  running_ = true;
  // The protocol's waits add up to 35 seconds for a full auto-selection
  // upload; on the GUI thread they would freeze every window and invite the
  // user to kill the program with the instrument half-programmed in service
  // mode. So the protocol runs on a worker and the GUI thread keeps serving
  // events, while the application-modal progress window keeps the user out.
  worker_ = std::thread([this] {
    int status = -1;
    try {
      status = parts_->sequence.Program(parts_->steps);
    } catch (...) {
      status = -1;  // nothing may escape the worker; the upload simply ends
    }
    // Posted after every step, so the steps have all been handed on when
    // the end is.
    QMetaObject::invokeMethod(
        this, [this, status] { WorkerEnded(status == 0); }, Qt::QueuedConnection);
  });
}

void UploadSession::WorkerEnded(bool completed) {
  completed_ = completed;
  running_ = false;
  emit Ended(completed);
}

void UploadSession::WaitForEnd() {
  // Not an event loop of its own: QCoreApplication::exit ends every
  // QEventLoop at once, even a nested one, and then the GUI thread would
  // block on a worker that waits for it to show a message. This wait ends
  // only when the worker's end has been handed over.
  while (running_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

UploadResult UploadSession::Finish() {
  if (worker_.joinable()) worker_.join();
  parts_->sequence.Finish();
  return parts_->sequence.Result();
}
