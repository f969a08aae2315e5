#include "support/windowbench.h"

#include <gtest/gtest.h>
#include <QTabWidget>

#include "app/korapc.h"
#include "support/samplerecord.h"

namespace {

std::unique_ptr<SqliteHistoryStore> OneUpload(const std::string& path, MessageSink& sink) {
  auto store = SqliteHistoryStore::Open(path, sink);
  const UploadStart start = SampleStart(UploadWhat::PowerOn);
  UploadEnd end;
  end.result = UploadOutcome::Programmed;
  end.done = 20;
  end.total = 20;
  end.durationMs = 4180;
  end.link = {0, 11, 0, 96};
  EXPECT_TRUE(store->Complete(store->Begin(start), end));
  return store;
}

}  // namespace

WindowBench::WindowBench()
    : store(OneUpload(records.File("history.sqlite"), fakes.messages)),
      services{fakes.messages, fakes.clock, fakes.files, fakes.ports, *store} {}

WindowBench::~WindowBench() = default;

std::unique_ptr<TKORAPCForm> WindowBench::MainWindow(int page, PortLister ports) {
  if (!ports) ports = [] { return std::vector<PortEntry>{{"/dev/ttyUSB0", "FT232R"}}; };
  auto form = std::make_unique<TKORAPCForm>(services, nullptr, ports);
  form->PageControl->setCurrentIndex(page);
  return form;
}
