#include "common/plainfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

bool IsPlainFile(const struct stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t maxBytes) {
  // Checked before the open, so that no device is ever opened (a serial port
  // raises its modem lines, a tape rewinds) ...
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return std::nullopt;
  if (!IsPlainFile(before)) {
    errno = EINVAL;
    return std::nullopt;
  }
  // ... and again on what was opened: a FIFO put in its place meanwhile opens
  // at once without a writer (O_NONBLOCK) and is refused here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !IsPlainFile(opened)) {
    ::close(fd);
    errno = EINVAL;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}
