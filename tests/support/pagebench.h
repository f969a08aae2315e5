// What a page test puts around a page: a main window, the fake services and
// the one upload runner over them, which uploads to /dev/ttyKORA with
// "DELAY" at 10 and the service code 5173920468.
#pragma once

#include <QWidget>
#include <memory>

#include "autoselect/autoselectframe.h"
#include "poweron/poframe.h"
#include "support/tempdir.h"
#include "support/testservices.h"
#include "ui/upload/uploadrunner.h"

struct PageBench {
  QWidget mainWindow;
  TestServices fakes;
  UploadRunner runner{mainWindow, fakes.services, [] {
                        return LinkSettings{"/dev/ttyKORA", 10, "5173920468"};
                      }};

  // The two pages over this bench, with korapc.ini and their files
  // (poweron.dat, autoselect.asl) in folder, each loaded as it is built.
  std::unique_ptr<TPOMain> PowerOnPage(const TempDir& folder) {
    return std::make_unique<TPOMain>(
        PageSetup{folder.File("korapc.ini"), folder.File("poweron.dat")}, fakes.services, runner);
  }
  std::unique_ptr<TAutoSelectMain> AutoSelectPage(const TempDir& folder) {
    return std::make_unique<TAutoSelectMain>(
        PageSetup{folder.File("korapc.ini"), folder.File("autoselect.asl")}, fakes.services,
        runner);
  }
};
