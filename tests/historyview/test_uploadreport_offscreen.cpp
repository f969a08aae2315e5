// The report from a program that has no window and no display, as
// korapc-program writes it: no Qt application object exists beforehand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "historyview/uploadreport.h"
#include "support/tempdir.h"

namespace {

TEST(UploadReportOffscreen, IsWrittenWithNoDisplayAndNoApplicationObject) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
  TempDir dir;
  UploadRecord record;
  record.id = 7;
  record.start.started = "2026-12-09T15:41:58.123Z";
  record.start.port.chosen = "/dev/ttyS0";
  std::string error;
  ASSERT_TRUE(WriteUploadReportOffscreen(record, dir.File("report.pdf"), error)) << error;
  std::ifstream in(dir.File("report.pdf"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // A second call in the same program makes its own application object again.
  ASSERT_TRUE(WriteUploadReportOffscreen(record, dir.File("again.pdf"), error)) << error;
}

TEST(UploadReportOffscreen, SaysNothingWhenTheSessionHasNoRuntimeFolder) {
  ::unsetenv("XDG_RUNTIME_DIR");  // as under cron, ssh without a login session, a container
  TempDir dir;
  UploadRecord record;
  record.id = 8;
  // Qt warns on standard error; it goes to a file for the call.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  std::string error;
  const bool written = WriteUploadReportOffscreen(record, dir.File("report.pdf"), error);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(file);
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(TempDir::ReadAll(dir.File("stderr")), "");
}

}  // namespace
