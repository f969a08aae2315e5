#include "support/reportingchild.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

ReportingChild StartReportingChild(const std::vector<std::string>& argv, int timeoutMs,
                                   bool ownGroup, const std::string& what) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  }
  ReportingChild child;
  child.pid = ::fork();
  if (child.pid < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  }
  if (child.pid == 0) {
    if (ownGroup) ::setpgid(0, 0);
    // A copy of the write end without O_CLOEXEC stays open across exec.
    const std::string fd = std::to_string(::dup(ready[1]));
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) {
      if (const std::size_t at = arg.find("{fd}"); at != std::string::npos) arg.replace(at, 4, fd);
      pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string answer;
  std::string failure;
  while (answer.find('\n') == std::string::npos) {
    pollfd wait{ready[0], POLLIN, 0};
    const int polled = ::poll(&wait, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      failure = what + " did not report in time";
      break;
    }
    char chunk[256];
    const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failure = what + " ended before it reported (is its package installed?)";
      break;
    }
    answer.append(chunk, static_cast<size_t>(got));
  }
  ::close(ready[0]);
  if (!failure.empty()) {
    StopChild(child.pid, ownGroup);
    throw std::runtime_error(failure);
  }
  child.line = answer.substr(0, answer.find('\n'));
  return child;
}

void StopChild(pid_t pid, bool ownGroup) {
  ::kill(ownGroup ? -pid : pid, SIGTERM);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}
