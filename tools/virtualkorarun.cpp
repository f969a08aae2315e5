#include "tools/virtualkorarun.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/runtimefolder.h"
#include "tools/answerschedule.h"
#include "tools/logwriter.h"
#include "tools/memorydump.h"
#include "tools/virtualinstrument.h"

namespace {

constexpr const char* kUpToDate = "SIGUSR1: log and dump up to date";

// One pseudo-terminal: the master is the instrument's end, and the PC opens the
// other end through the link. No descriptor of the PC's end is kept here, so
// the master sees the line hang up once the PC's last descriptor closes,
// whether the PC closed it or was killed. That is the sign to hand out a fresh
// line: a terminal that a killed program left with its exclusive flag set
// would refuse every later open.
struct Line {
  int master = -1;
  std::string slaveName;
  // Set once the PC's end has closed and a fresh line has the link: a PC that
  // read the link just before it moved may still open this one until then.
  std::optional<AnswerSchedule::Clock::time_point> retireAt;
};

// How long a line whose PC end closed may still be opened again, and how
// often it is looked at meanwhile: an open under way when the link moved
// must find it, and be answered within a millisecond.
constexpr auto kRetireAfter = std::chrono::seconds(1);
constexpr auto kRetiringCheck = std::chrono::milliseconds(1);

void CloseLine(Line* line) {
  if (line->master >= 0) ::close(line->master);  // the PC's end sees the line hang up
  *line = Line{};
}

bool OpenLine(Line* line) {
  // Never blocking: the PC may open the line again between a poll and a read.
  line->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line->master < 0 || ::grantpt(line->master) != 0 || ::unlockpt(line->master) != 0 ||
      ::fcntl(line->master, F_SETFL, ::fcntl(line->master, F_GETFL) | O_NONBLOCK) != 0) {
    CloseLine(line);
    return false;
  }
  char name[128];
  // The line settings are the terminal end's, set here through the master:
  // opening that end here and closing it again would read as a hang-up.
  termios state{};
  if (::ptsname_r(line->master, name, sizeof name) != 0 || ::tcgetattr(line->master, &state) != 0) {
    CloseLine(line);
    return false;
  }
  line->slaveName = name;
  ::cfmakeraw(&state);
  ::cfsetispeed(&state, B9600);
  ::cfsetospeed(&state, B9600);
  if (::tcsetattr(line->master, TCSANOW, &state) != 0) {
    CloseLine(line);
    return false;
  }
  return true;
}

// Points the link at target, replacing an earlier symbolic link in one step.
bool PlaceLink(const std::string& link, const std::string& target) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    std::fprintf(stderr, "virtualkora: %s exists and is not a symbolic link\n", link.c_str());
    return false;
  }
  const std::string temporary = link + ".new" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "virtualkora: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void RemoveLink(const std::string& link, const std::string& target) {
  char pointed[256];
  const ssize_t n = ::readlink(link.c_str(), pointed, sizeof pointed - 1);
  if (n > 0 && std::string(pointed, static_cast<std::size_t>(n)) == target) ::unlink(link.c_str());
}

// The microcontroller that this program stands for answers at once, whatever
// else the PC does. A process that shares the cores with busy programs of its
// own session can wait 10 ms and more for a processor, as long as an echo may
// take; so the answering thread takes the lowest real-time priority wherever
// the system allows it (root, or a real-time priority limit). It only ever
// waits for the line, a signal or an answer's time, so it cannot hog a core.
bool TakeRealTimePriority() {
  sched_param param{};
  param.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
  return ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0;
}

// One line of --trace: "rx" or "tx", the bytes in hexadecimal, and when, in µs
// on the monotonic clock, which every program on the machine shares.
std::string TraceLine(const char* direction, const std::string& bytes,
                      AnswerSchedule::Clock::time_point when) {
  std::string line = direction;
  for (const char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
    line += hex;
  }
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
  return line + " at " + std::to_string(us);
}

// Writes all of bytes to the line; false when the line refuses them.
bool SendAnswer(int master, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The time ppoll is to wait until due, or null (for ever) when nothing is due.
const timespec* TimeoutUntil(const std::optional<AnswerSchedule::Clock::time_point>& due,
                             timespec* storage) {
  if (!due) return nullptr;
  const auto left =
      std::max(*due - AnswerSchedule::Clock::now(), AnswerSchedule::Clock::duration::zero());
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  storage->tv_sec = static_cast<time_t>(ns / 1000000000);
  storage->tv_nsec = static_cast<long>(ns % 1000000000);
  return storage;
}

// The signals that end the run, and SIGUSR1, read from a descriptor: blocked
// before any thread starts, so that every thread leaves them to it. -1 when
// it cannot be had.
int TakeSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
  return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

// The instrument behind the link, its lines, its answers waiting their time
// and its log, for one run.
class Server {
 public:
  Server(VirtualKoraOptions options, int signalFd)
      : options_(std::move(options)),
        signalFd_(signalFd),
        instrument_(options_.instrument,
                    [this](const std::string& text) { logLines_.push_back(text); }),
        answers_(std::chrono::milliseconds(options_.echoDelayMs),
                 std::chrono::milliseconds(options_.echoJitterMs), options_.seed) {}

  // The dump, then the first line behind the link; false (said on standard
  // error) when either cannot be had.
  bool Start(bool realTime);
  // Serves until a signal ends the run; the exit status.
  int Serve();

 private:
  enum class Wait { Ready, Again, Failed };

  // Waits for a byte, a signal, or the next answer that falls due; watched
  // gets the index in lines_ of each line in watch after the signals.
  Wait WaitForWork(std::vector<pollfd>& watch, std::vector<std::size_t>& watched);
  // A signal: false when it ends the run.
  bool TakeSignal();
  // What the PC sent on lines_[index]; false when the run must end with 1.
  bool Receive(std::size_t index);
  void RetireLines();
  void SendDueAnswers();
  void PassLinesOn();
  void CloseLineAt(std::size_t index);
  bool LinkFreshLine();

  VirtualKoraOptions options_;
  int signalFd_;
  LogWriter log_{STDOUT_FILENO};
  // The instrument's lines wait here until the answers of the moment are out.
  std::vector<std::string> logLines_;
  VirtualInstrument instrument_;
  MemoryDump dump_;
  AnswerSchedule answers_;
  // The last line is the one behind the link; any before it wait to retire
  // or were opened again by a PC that read the link before it moved.
  std::vector<Line> lines_;
  int answerTo_ = -1;  // the master whose bytes the waiting answers belong to
};

bool Server::Start(bool realTime) {
  // Before the link appears, so that the dump is there once the link is.
  if (!options_.dump.empty() &&
      !dump_.Create(options_.dump, instrument_.Memory().data(), instrument_.Memory().size())) {
    std::fprintf(stderr, "virtualkora: cannot keep the memory in %s: %s\n", options_.dump.c_str(),
                 std::strerror(errno));
    return false;
  }
  lines_.resize(1);
  if (!OpenLine(&lines_[0]) || !PlaceLink(options_.link, lines_[0].slaveName)) {
    std::fprintf(stderr, "virtualkora: cannot set up the pseudo-terminal\n");
    return false;
  }
  log_.Add("virtual KORA-1 on " + lines_[0].slaveName + ", linked at " + options_.link);
  log_.Add(realTime ? "answering at real-time priority"
                    : "answering at normal priority (real-time priority not permitted)");
  return true;
}

void Server::PassLinesOn() {
  for (const std::string& text : logLines_) log_.Add(text);
  logLines_.clear();
}

void Server::CloseLineAt(std::size_t index) {
  if (lines_[index].master == answerTo_) {
    answers_.Clear();  // lost with the line
    answerTo_ = -1;
  }
  CloseLine(&lines_[index]);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Puts a fresh line behind the link; false when none can be had.
bool Server::LinkFreshLine() {
  Line fresh;
  if (!OpenLine(&fresh) || !PlaceLink(options_.link, fresh.slaveName)) {
    std::fprintf(stderr, "virtualkora: cannot set up a new pseudo-terminal\n");
    CloseLine(&fresh);
    return false;
  }
  lines_.push_back(fresh);
  return true;
}

Server::Wait Server::WaitForWork(std::vector<pollfd>& watch, std::vector<std::size_t>& watched) {
  // An answer that waits its turn never holds up receiving. A retiring line
  // reports its hang-up at every poll, so it is looked at on a timer instead.
  watch = {{signalFd_, POLLIN, 0}};
  watched.clear();
  bool retiring = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    retiring = retiring || lines_[i].retireAt.has_value();
    if (lines_[i].retireAt) continue;
    watch.push_back({lines_[i].master, POLLIN, 0});
    watched.push_back(i);
  }
  std::optional<AnswerSchedule::Clock::time_point> wake = answers_.NextDue();
  if (retiring) {
    const auto check = AnswerSchedule::Clock::now() + kRetiringCheck;
    wake = wake ? std::min(*wake, check) : check;
  }
  timespec timeout{};
  if (::ppoll(watch.data(), watch.size(), TimeoutUntil(wake, &timeout), nullptr) < 0) {
    if (errno == EINTR) return Wait::Again;
    std::perror("virtualkora: poll");
    return Wait::Failed;
  }
  return Wait::Ready;
}

bool Server::TakeSignal() {
  signalfd_siginfo info{};
  if (::read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return true;
  if (info.ssi_signo != SIGUSR1) return false;
  // The dump is current at every moment; the log line says that every line
  // before it has been handed to the log.
  dump_.ScheduleWriteOut();
  log_.Add(kUpToDate);
  return true;
}

bool Server::Receive(std::size_t index) {
  const int master = lines_[index].master;
  std::uint8_t received[64];
  const ssize_t n = ::read(master, received, sizeof received);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;  // opened again meanwhile
  if (n <= 0) {
    // The PC's last descriptor of this line has closed.
    if (index + 1 == lines_.size()) {
      if (!LinkFreshLine()) {
        RemoveLink(options_.link, lines_[index].slaveName);
        return false;
      }
      log_.Add("the PC closed " + lines_[index].slaveName + "; now on " + lines_.back().slaveName);
    }
    lines_[index].retireAt = AnswerSchedule::Clock::now() + kRetireAfter;
    return true;
  }
  const auto now = AnswerSchedule::Clock::now();
  if (master != answerTo_) answers_.Clear();  // a new PC end: the old one's answers are lost
  answerTo_ = master;
  if (options_.trace) {
    const std::string bytes(reinterpret_cast<char*>(received), static_cast<std::size_t>(n));
    logLines_.push_back(TraceLine("rx", bytes, now));
  }
  for (ssize_t i = 0; i < n; ++i) {
    const VirtualInstrument::Reply reply = instrument_.Receive(received[i]);
    // The byte is in the dump before its V can go out.
    if (reply.storedAt) dump_.Store(*reply.storedAt, instrument_.Memory()[*reply.storedAt]);
    answers_.Add(reply.bytes, now);
    if (!reply.hangUp) continue;

    // What was due before the hang-up still goes out; the rest is lost with
    // the line.
    SendAnswer(master, answers_.TakeDue(now));
    PassLinesOn();
    const bool linked = index + 1 == lines_.size();
    const std::string old = lines_[index].slaveName;
    CloseLineAt(index);
    if (linked && !LinkFreshLine()) {
      RemoveLink(options_.link, old);
      return false;
    }
    log_.Add("line hung up; now on " + lines_.back().slaveName);
    break;  // the rest of what was read belonged to the old line
  }
  return true;
}

void Server::RetireLines() {
  // A retiring line that the PC has opened again is served again; one still
  // hung up when its time is over is closed.
  const auto now = AnswerSchedule::Clock::now();
  for (std::size_t i = lines_.size(); i-- > 0;) {
    if (!lines_[i].retireAt) continue;
    pollfd line{lines_[i].master, POLLIN, 0};
    if (::poll(&line, 1, 0) >= 0 && (line.revents & POLLHUP) == 0) {
      lines_[i].retireAt.reset();
    } else if (now >= *lines_[i].retireAt) {
      CloseLineAt(i);
    }
  }
}

void Server::SendDueAnswers() {
  const std::string due = answers_.TakeDue(AnswerSchedule::Clock::now());
  if (due.empty() || answerTo_ < 0) return;
  const bool sent = SendAnswer(answerTo_, due);
  const int error = errno;
  if (options_.trace) logLines_.push_back(TraceLine("tx", due, AnswerSchedule::Clock::now()));
  if (!sent) logLines_.push_back(std::string("line write failed: ") + std::strerror(error));
}

int Server::Serve() {
  bool running = true;
  std::vector<pollfd> watch;
  std::vector<std::size_t> watched;
  while (running) {
    const Wait wait = WaitForWork(watch, watched);
    if (wait == Wait::Again) continue;
    if (wait == Wait::Failed) break;
    // A signal that ends the run lets this round finish first.
    if ((watch[0].revents & POLLIN) != 0) running = TakeSignal();
    // From the last, so that closing one leaves the places of those before.
    for (std::size_t k = watched.size(); k-- > 0;) {
      if ((watch[k + 1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      if (!Receive(watched[k])) return 1;
    }
    RetireLines();
    SendDueAnswers();
    PassLinesOn();
  }
  RemoveLink(options_.link, lines_.back().slaveName);
  for (Line& line : lines_) CloseLine(&line);
  log_.Add("virtual KORA-1 stopped");
  return 0;
}

}  // namespace

int RunVirtualKora(VirtualKoraOptions options) {
  if (options.link.empty()) options.link = GetVirtualKoraLinkPath();
  if (options.link.empty()) {
    // Never fall back to a shared folder: another user could read the line.
    std::fprintf(
        stderr,
        "virtualkora: no private runtime folder: $XDG_RUNTIME_DIR is unset or not ours "
        "with mode 0700, and korapc-%u in $TMPDIR or /tmp belongs to someone else or is open to "
        "others; give --link PATH\n",
        ::geteuid());
    return 1;
  }
  const int signalFd = TakeSignals();
  if (signalFd < 0) {
    std::perror("virtualkora: signalfd");
    return 1;
  }
  // A log reader that goes away costs the log, not the instrument.
  std::signal(SIGPIPE, SIG_IGN);
  // An answer that is due goes out when it is due, not up to 50 µs later.
  ::prctl(PR_SET_TIMERSLACK, 1000UL);

  // The server starts the log's thread, which keeps the normal priority;
  // this thread answers, and takes real-time priority after it.
  Server server(std::move(options), signalFd);
  const bool realTime = TakeRealTimePriority();
  if (!server.Start(realTime)) return 1;
  return server.Serve();
}
