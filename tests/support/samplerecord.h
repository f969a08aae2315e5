// A recorded upload as a bench PC makes one, for the tests of what is shown
// of the programming record.
#pragma once

#include "history/uploadrecord.h"

// Started 2026-12-09T15:41:58.123Z by tech on bench-pc with KORApc 1.0.0,
// into /dev/ttyUSB0, an FTDI FT232R USB UART (serial A10K3B2Q, 0403:6001)
// with its /dev/serial/by-id/ name; data SHA-256 "9f" and 62 zeros; DELAY
// 10; what as given, with the factory power-on values but for option 11
// (index 3, "38º C"), and no auto selections.
UploadStart SampleStart(UploadWhat what);
