// What a test of the whole main window builds it over (TKORAPCForm(services,
// nullptr, ports)): a data folder of its own, the test services
// (tests/support/testservices.h), a programming record that holds one
// finished power-on upload, so that the History tab lists a line and its
// buttons can be used, and a list of one USB adapter.
#pragma once

#include <memory>

#include "history/sqlitehistorystore.h"
#include "machine/portlist.h"
#include "services/services.h"
#include "support/tempdir.h"
#include "support/testservices.h"

struct WindowBench {
  WindowBench();
  ~WindowBench();

  ScopedConfigHome home;
  TempDir records;
  TestServices fakes;
  std::unique_ptr<SqliteHistoryStore> store;
  Services services;
  PortLister ports = [] { return std::vector<PortEntry>{{"/dev/ttyUSB0", "FT232R"}}; };
};
