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
  start.version = "1.0.0";
  start.port = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3B2Q-if00-port0",
                PortAdapter{"FTDI", "FT232R USB UART", "A10K3B2Q", "0403", "6001"}};
  start.what = UploadWhat::PowerOn;
  start.powerOn = {3, 3, 0, 1, 0, 2, 4, 9, 8, 0, 0, 2, 1, 1, 0, 0, 0, 0, 3, 4};
  // Of the twenty values as poweron.dat holds them.
  start.dataSha256 = "ac6d3dca18f698c704283fbfa9001c19cc573d5d0361c59223b801a35930524e";
  start.commandDelayMs = 10;
  start.process = {1, 1, "a boot long ago"};  // a process that is gone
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
