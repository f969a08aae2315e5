// Uploads into the virtual KORA-1 through the real serial port, timed against
// the protocol's own floor (the sum of its specified waits, given how soon the
// instrument answers).
//
// Prints one line per upload:
//   <upload>: wall <ms> ms, floor <ms> ms, ratio <r>, cpu <percent>%
// Targets: ratio at most 1.01 where the instrument answers within the delay,
// at most 1.05 where every answer comes after it and is awaited in the echo
// grace, cpu under 3 % (the waits must be sleeps and waits on the port that
// end when due). The DELAY 0 line prints its limit too: 0.4 of the 35.69 s
// floor of the auto selections at DELAY 10.
//
// Then the same power-on upload through the upload sequence, once as it is
// and once recorded into a history of its own (every byte traced and stored):
//   power-on recorded: wall <ms> ms, unrecorded <ms> ms, added <percent>%
// Target: recording adds under 1 %.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "autoselect/autoselectupload.h"
#include "autoselect/tautoselect.h"
#include "common/messagesink.h"
#include "common/programstrings.h"
#include "common/systemclock.h"
#include "device/koracomm.h"
#include "device/progresssink.h"
#include "history/sqlitehistorystore.h"
#include "poweron/poweronupload.h"
#include "poweron/tpoweron.h"
#include "upload/uploadrecorder.h"
#include "upload/uploadsequence.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

class PrintingSink : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    ++count;
  }
  int count = 0;
};

class NoProgress : public ProgressSink {
 public:
  void StepProgress() override {}
};

// The virtual KORA-1 on a link of its own, logging to a file.
class VirtualKora {
 public:
  VirtualKora(const std::string& folder, std::vector<std::string> options)
      : link_(folder + "/ttyKORA1"), log_(folder + "/log.txt") {
    std::vector<std::string> args = {VIRTUALKORA_PATH, "--link", link_};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, VIRTUALKORA_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", VIRTUALKORA_PATH);
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    struct stat st {};
    for (int i = 0; i < 500 && ::stat(link_.c_str(), &st) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~VirtualKora() { Stop(); }
  const std::string& Link() const { return link_; }

  // Ends the program, which writes out the rest of its log.
  void Stop() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The memory write commands logged ("command N: TEXT -> V"); complete once
  // the program has stopped.
  std::vector<std::string> Commands() const {
    std::vector<std::string> commands;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      const auto colon = line.find(": ");
      const auto arrow = line.rfind(" -> ");
      if (line.rfind("command ", 0) == 0 && colon != std::string::npos &&
          arrow != std::string::npos) {
        commands.push_back(line.substr(colon + 2, arrow - colon - 2));
      }
    }
    return commands;
  }

 private:
  std::string link_;
  std::string log_;
  pid_t pid_ = -1;
};

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How one upload is run: the command delay ("DELAY"), and how soon the
// virtual KORA-1 answers each byte.
struct Setup {
  int delayMs = 10;
  int answerMs = 0;  // how long every answer takes; above the delay it is awaited in the grace
  int limitMs = 0;   // a wall time not to exceed, printed with the line; 0: none
};

// The protocol's own time for one upload, given how soon the instrument
// answers: 10 ms after each of the first 11 service-request bytes, and after
// the last the longer of 10 ms and the answer time; for each command
// character the longer of the command delay (10 ms more after the final R)
// and the answer time; and 10 ms after the closing X.
int FloorMs(const std::vector<std::string>& commands, const Setup& setup) {
  int floor = 11 * 10 + std::max(10, setup.answerMs) + 10;
  for (const std::string& command : commands) {
    floor += static_cast<int>(command.size() - 1) * std::max(setup.delayMs, setup.answerMs) +
             std::max(setup.delayMs + 10, setup.answerMs);
  }
  return floor;
}

// One upload as the pages run it, timed.
template <typename WriteData>
void Measure(const char* name, const Setup& setup, WriteData writeData) {
  char folderTemplate[] = "/tmp/bench-upload-XXXXXX";
  const std::string folder = ::mkdtemp(folderTemplate);
  {
    std::vector<std::string> options;
    if (setup.answerMs > 0) options = {"--echo-delay", std::to_string(setup.answerMs)};
    VirtualKora kora(folder, options);
    LinkSettings settings;  // as the window reads them, with "DELAY" of the setup
    settings.portName = kora.Link();
    settings.commandDelay = setup.delayMs;
    settings.serviceCode = kora::kServiceCodeText;
    PrintingSink sink;
    SystemClock clock;

    const double cpuStart = CpuSeconds();
    const auto wallStart = SteadyClock::now();
    {
      TKORAComm link(settings, sink, clock);
      bool ok = link.OpenPort() == 0 && link.EnterServiceMode() == 0 && writeData(link) == 0;
      if (ok) {
        link.ExitServiceMode();
        link.ClosePort();
      }
      if (!ok || sink.count != 0) std::fprintf(stderr, "%s: the upload failed\n", name);
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(SteadyClock::now() - wallStart).count();
    const double cpuMs = (CpuSeconds() - cpuStart) * 1000.0;

    kora.Stop();
    const int floor = FloorMs(kora.Commands(), setup);
    std::printf("%s: wall %.0f ms, floor %d ms, ratio %.3f, cpu %.2f%%", name, wallMs, floor,
                wallMs / floor, 100.0 * cpuMs / wallMs);
    if (setup.limitMs > 0) {
      std::printf(", limit %d ms: %s", setup.limitMs, wallMs <= setup.limitMs ? "met" : "MISSED");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (ec) std::fprintf(stderr, "cannot remove %s\n", folder.c_str());
}

int PowerOnDefaults(TKORAComm& link) {
  TPowerOn values;
  values.SetDefaults();
  NoProgress progress;
  return WritePowerOnValues(values, link, progress);
}

// Ten full slots at 512..911, written as the page writes them.
int AutoSelections(TKORAComm& link) {
  AutoSelectList list(AutoSelectCount);
  for (int slot = 0; slot < AutoSelectCount; ++slot) {
    TAutoSelect& entry = list[static_cast<std::size_t>(slot)];
    entry.SetName("AUTO SETUP " + std::to_string(slot + 1));
    for (int key = 0; key < static_cast<int>(MaxAutoSelectKeys); ++key) {
      static_cast<void>(entry.AddKey(1 + (slot * 53 + key * 37) % 511));  // ten fit
    }
  }
  NoProgress progress;
  return WriteAutoSelections(list, link, progress);
}

// The power-on defaults through the upload sequence into a fresh virtual
// KORA-1; recorded into history when it is given. Wall time in ms, or -1
// when the upload failed.
double SequenceUploadMs(HistoryStore* history) {
  char folderTemplate[] = "/tmp/bench-upload-XXXXXX";
  const std::string folder = ::mkdtemp(folderTemplate);
  double wallMs = -1;
  {
    VirtualKora kora(folder, {});
    LinkSettings settings;
    settings.portName = kora.Link();
    settings.serviceCode = kora::kServiceCodeText;
    PrintingSink sink;
    SystemClock clock;
    TPowerOn values;
    values.SetDefaults();
    NoProgress progress;
    const auto wallStart = SteadyClock::now();
    std::optional<UploadRecorder> recorder;
    if (history) recorder.emplace(*history, clock, settings.portName);
    TKORAComm link(settings, sink, clock, recorder ? recorder->Trace(nullptr) : nullptr);
    UploadSequence sequence(link, PowerOnUploadPlan(values), recorder ? &*recorder : nullptr);
    if (sequence.Run(progress).completed) {
      wallMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - wallStart).count();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return wallMs;
}

void MeasureRecording() {
  char folderTemplate[] = "/tmp/bench-history-XXXXXX";
  const std::string folder = ::mkdtemp(folderTemplate);
  PrintingSink sink;
  auto history = SqliteHistoryStore::Open(folder + "/history.sqlite", sink);
  // Turn about, the quickest of three each, so that a busy moment of the
  // machine counts against neither.
  double plain = 1e12;
  double recorded = 1e12;
  for (int round = 0; round < 3 && plain >= 0 && recorded >= 0; ++round) {
    const double once = SequenceUploadMs(nullptr);
    const double recordedOnce = SequenceUploadMs(history.get());
    plain = once < 0 ? -1 : std::min(plain, once);
    recorded = recordedOnce < 0 ? -1 : std::min(recorded, recordedOnce);
  }
  if (plain < 0 || recorded < 0 || history->Trace(1).empty()) {
    std::fprintf(stderr, "power-on recorded: the upload failed\n");
  } else {
    std::printf("power-on recorded: wall %.0f ms, unrecorded %.0f ms, added %.2f%%\n", recorded,
                plain, 100.0 * (recorded - plain) / plain);
  }
  history.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

int main() {
  Measure("power-on defaults", Setup{}, PowerOnDefaults);
  Measure("auto selections", Setup{}, AutoSelections);

  // A slow adapter: every answer 14 ms after its byte, with "DELAY" at 20.
  Measure("power-on defaults, answers after 14 ms, DELAY 20", Setup{20, 14}, PowerOnDefaults);
  // A USB adapter whose 16 ms latency timer holds every answer, at the
  // default DELAY: each answer is awaited and taken when it comes.
  Measure("power-on defaults, answers after 16 ms, DELAY 10", Setup{10, 16}, PowerOnDefaults);
  // DELAY 0 against an instrument that answers as a real UART at 9600 baud
  // does, after 2 ms: each character goes as soon as its echo is in.
  Measure("auto selections, answers after 2 ms, DELAY 0", Setup{0, 2, 35690 * 4 / 10},
          AutoSelections);

  MeasureRecording();
  return 0;
}
