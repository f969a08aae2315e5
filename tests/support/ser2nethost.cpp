#include "support/ser2nethost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/stopchild.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;

// A port number no one uses now: the kernel's pick for a socket bound to 0.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Whether something has bound port: a bind of our own is refused then. No
// connection is made, so ser2net opens no device for it.
bool Taken(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool taken =
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
  ::close(fd);
  return taken;
}

}  // namespace

Ser2netHost::Ser2netHost(const std::string& device) : output_(dir_.File("ser2net.log")) {
  // A free port may be taken by another program before ser2net binds it;
  // then the next pair is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (Start(device)) return;
  }
  throw std::runtime_error("ser2net did not come up: " + Output());
}

bool Ser2netHost::Start(const std::string& device) {
  rfc2217Port_ = FreePort();
  tcpPort_ = FreePort();
  // chardelay off: ser2net passes each byte on at once instead of waiting
  // to gather more; one connection at a time, as an instrument takes one PC.
  const std::string options =
      "  options:\n"
      "    max-connections: 1\n"
      "    chardelay: false\n";
  const std::string connector = "  connector: serialdev," + device + ",9600n81,local\n";
  const std::string config =
      "connection: &kora-rfc2217\n"
      "  accepter: telnet(rfc2217),tcp,127.0.0.1," +
      std::to_string(rfc2217Port_) + "\n" + connector + options +
      "connection: &kora-tcp\n"
      "  accepter: tcp,127.0.0.1," +
      std::to_string(tcpPort_) + "\n" + connector + options;
  const std::string file = dir_.File("ser2net.yaml");
  TempDir::WriteAll(file, config);

  std::vector<std::string> args = {"ser2net", "-n", "-d", "-u",
                                   "-c",      file, "-P", dir_.File("ser2net.pid")};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = ::posix_spawnp(&pid_, "ser2net", &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start ser2net (is it installed?)");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (Taken(rfc2217Port_) && Taken(tcpPort_)) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  Stop(SIGKILL);
  return false;
}

Ser2netHost::~Ser2netHost() {
  Stop(SIGTERM);
  if (::testing::Test::HasFailure()) {
    std::cerr << "--- ser2net's output ---\n" << Output() << "--- end of ser2net's output ---\n";
  }
}

void Ser2netHost::Kill() { Stop(SIGKILL); }

void Ser2netHost::Stop(int signal) {
  if (pid_ < 0) return;
  StopChild(pid_, signal);
  pid_ = -1;
}

std::string Ser2netHost::Rfc2217Url() const {
  return "rfc2217://127.0.0.1:" + std::to_string(rfc2217Port_);
}

std::string Ser2netHost::TcpUrl() const { return "tcp://127.0.0.1:" + std::to_string(tcpPort_); }
