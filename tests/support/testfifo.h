// A real FIFO (mkfifo) for tests of readers that must refuse one, with a
// watchdog, so that a reader that does block makes the test fail instead of
// hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class TestFifo {
 public:
  // Makes the FIFO at path (which must not exist yet); the test fails when it
  // cannot be made. It is removed when the object goes.
  explicit TestFifo(std::string path);
  ~TestFifo();
  TestFifo(const TestFifo&) = delete;
  TestFifo& operator=(const TestFifo&) = delete;

  const std::string& path() const { return path_; }

  // Runs read on a thread of its own. Returns true when it returns within
  // limit. Otherwise it is blocked in the FIFO: the watchdog opens and closes
  // the writing end until read has returned (a blocked open or read then
  // sees the end of the file), and returns false.
  bool ReturnsWithin(const std::function<void()>& read,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  std::string path_;
};
