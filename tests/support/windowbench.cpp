#include "support/windowbench.h"

#include <gtest/gtest.h>
#include <QTabWidget>

#include "app/korapc.h"

namespace {

std::unique_ptr<SqliteHistoryStore> OneUpload(const std::string& path, MessageSink& sink) {
  auto store = SqliteHistoryStore::Open(path, sink);
  UploadStart start;
  start.started = "2026-12-01T09:00:00.000Z";
  start.user = "tech";
  start.host = "bench-pc";
  start.port = {"/dev/ttyUSB0", "", {}};
  start.what = UploadWhat::PowerOn;
  start.powerOn = {3, 3, 0, 1, 0, 2, 4, 9, 8, 0, 0, 2, 1, 1, 0, 0, 0, 0, 3, 4};
  start.process = {1, 1, "a boot long ago"};  // a process that is gone
  UploadEnd end;
  end.result = UploadOutcome::Programmed;
  EXPECT_TRUE(store->Complete(store->Begin(start), end));
  return store;
}

}  // namespace

WindowBench::WindowBench()
    : store(OneUpload(records.File("history.sqlite"), fakes.messages)),
      services{fakes.messages, fakes.clock, fakes.files, fakes.ports, *store} {}

WindowBench::~WindowBench() = default;

std::unique_ptr<TKORAPCForm> WindowBench::MainWindow(int page) {
  const PortLister ports = [] { return std::vector<PortEntry>{{"/dev/ttyUSB0", "FT232R"}}; };
  auto form = std::make_unique<TKORAPCForm>(services, nullptr, ports);
  form->PageControl->setCurrentIndex(page);
  return form;
}
