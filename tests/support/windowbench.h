// What a test of the whole main window builds it over: a data folder of its
// own, the test services (tests/support/testservices.h), and a programming
// record that holds one finished power-on upload, so that the History tab
// lists a line and its buttons can be used.
#pragma once

#include <memory>

#include "history/sqlitehistorystore.h"
#include "machine/portlist.h"
#include "services/services.h"
#include "support/tempdir.h"
#include "support/testservices.h"

class TKORAPCForm;

struct WindowBench {
  WindowBench();
  ~WindowBench();

  // The main window over services, listing ports (when empty, one USB
  // adapter), with page index shown. Not yet shown on screen.
  std::unique_ptr<TKORAPCForm> MainWindow(int page, PortLister ports = {});

  ScopedConfigHome home;
  TempDir records;
  TestServices fakes;
  std::unique_ptr<SqliteHistoryStore> store;
  Services services;
};
