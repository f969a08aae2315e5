#include "support/samplerecord.h"

UploadStart SampleStart(UploadWhat what) {
  UploadStart start;
  start.started = "2026-12-09T15:41:58.123Z";
  start.user = "tech";
  start.host = "bench-pc";
  start.version = "1.0.0";
  start.port = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A10K3B2Q-if00-port0",
                PortAdapter{"FTDI", "FT232R USB UART", "A10K3B2Q", "0403", "6001"}};
  start.what = what;
  start.dataSha256 = "9f" + std::string(62, '0');
  start.commandDelayMs = 10;
  start.powerOn = {3, 3, 0, 1, 0, 2, 4, 9, 8, 0, 0, 3, 1, 1, 0, 0, 0, 0, 3, 4};
  return start;
}
