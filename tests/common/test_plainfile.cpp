// Reading only plain files: what opens, what is refused, and that a FIFO never
// blocks the reader.
#include "common/plainfile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <string>

#include "support/tempdir.h"
#include "support/testfifo.h"

namespace {

struct PathCase {
  const char* what;
  // Makes the path to read in dir, and returns it.
  std::function<std::string(const TempDir& dir)> make;
  std::size_t maxBytes;
  std::optional<std::string> expected;
};

std::string PlainFile(const TempDir& dir) {
  TempDir::WriteAll(dir.File("plain"), std::string("ab\0cd", 5));
  return dir.File("plain");
}

TEST(PlainFileTest, ReadsPlainFilesAndRefusesEverythingElse) {
  const std::size_t all = static_cast<std::size_t>(-1);
  const PathCase cases[] = {
      {"a plain file, NUL bytes and all", PlainFile, all, std::string("ab\0cd", 5)},
      {"only the bytes asked for", PlainFile, 3, std::string("ab\0", 3)},
      {"an empty file",
       [](const TempDir& d) {
         TempDir::WriteAll(d.File("empty"), "");
         return d.File("empty");
       },
       all, std::string()},
      {"a symbolic link to a plain file",
       [](const TempDir& d) {
         EXPECT_EQ(::symlink(PlainFile(d).c_str(), d.File("link").c_str()), 0);
         return d.File("link");
       },
       all, std::string("ab\0cd", 5)},
      {"a missing file", [](const TempDir& d) { return d.File("missing"); }, all, std::nullopt},
      {"a folder", [](const TempDir& d) { return d.path(); }, all, std::nullopt},
      {"a character device", [](const TempDir&) { return std::string("/dev/null"); }, all,
       std::nullopt},
      {"a symbolic link to nowhere",
       [](const TempDir& d) {
         EXPECT_EQ(::symlink(d.File("nowhere").c_str(), d.File("dangling").c_str()), 0);
         return d.File("dangling");
       },
       all, std::nullopt},
  };
  for (const PathCase& c : cases) {
    const TempDir dir;
    EXPECT_EQ(ReadPlainFile(c.make(dir), c.maxBytes), c.expected) << c.what;
  }
}

TEST(PlainFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const TempDir dir;
  const TestFifo fifo(dir.File("fifo"));
  std::optional<std::string> read = std::string("not read");
  EXPECT_TRUE(fifo.ReturnsWithin([&] { read = ReadPlainFile(fifo.path()); }));
  EXPECT_EQ(read, std::nullopt);
}

}  // namespace
