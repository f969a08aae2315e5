#include "support/testfifo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

TestFifo::TestFifo(std::string path) : path_(std::move(path)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
  }
}

TestFifo::~TestFifo() { ::unlink(path_.c_str()); }

bool TestFifo::ReturnsWithin(const std::function<void()>& read,
                             std::chrono::milliseconds limit) const {
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  std::thread reader([&] {
    read();
    done.set_value();
  });
  const bool inTime = returned.wait_for(limit) == std::future_status::ready;
  // A writer that comes and goes releases a reader blocked in open() and ends
  // its read(); until the reader has the FIFO open, the open here fails with
  // ENXIO and is tried again.
  while (returned.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  return inTime;
}
