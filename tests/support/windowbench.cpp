#include "support/windowbench.h"

#include <gtest/gtest.h>

#include "support/samplerecord.h"

namespace {

std::unique_ptr<SqliteHistoryStore> OneUpload(const std::string& path, MessageSink& sink) {
  auto store = SqliteHistoryStore::Open(path, sink);
  UploadStart start = SampleStart(UploadWhat::PowerOn);
  // The digest of its values as poweron.dat holds them, as the README's
  // picture of the History tab shows it.
  start.dataSha256 = "1b08f3abd4709d367cfb7de695a12f9b46e0b05633a326dddabfade6fb5d8b9d";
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
