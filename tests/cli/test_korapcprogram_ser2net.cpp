// korapc-program through a real ser2net on 127.0.0.1, in front of the virtual
// KORA-1's pseudo-terminal: the power-on upload over rfc2217:// and tcp://,
// a port another client holds, and ser2net killed in the middle of an upload.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/programrun.h"
#include "support/ser2nethost.h"
#include "support/tempdir.h"
#include "support/virtualkorahost.h"

namespace {

// Generous: the power-on upload takes about 2 s of protocol waits.
constexpr int kRunTimeoutMs = 120000;

// The power-on options' addresses, in option order, and the values sent.
const int kAddresses[20] = {290, 287, 288, 275, 289, 272, 274, 273, 285, 286,
                            329, 284, 276, 277, 278, 279, 280, 281, 282, 283};
const std::string kPowerOnFile = "14\n7\n2\n3\n1\n8\n5\n0\n13\n4\n1\n4\n";
const int kPowerOnValues[20] = {14, 7, 2, 3, 1, 8, 5, 0, 13, 4, 1, 4};

std::vector<std::string> ExpectedCommands() {
  std::vector<std::string> commands;
  for (int k = 0; k < 20; ++k) {
    commands.push_back("A" + std::to_string(kAddresses[k]) + "D" +
                       std::to_string(kPowerOnValues[k]) + "R");
  }
  return commands;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KorapcProgramSer2netTest : public ::testing::Test {
 protected:
  std::string PowerOnFile() {
    TempDir::WriteAll(files.File("poweron.dat"), kPowerOnFile);
    return files.File("poweron.dat");
  }
  // korapc-program --history --json: every upload recorded so far.
  static std::string History() {
    ProgramRun run(KORAPC_PROGRAM, {"--history", "--json"});
    EXPECT_EQ(run.Wait(kRunTimeoutMs), 0) << run.Err();
    return run.Out();
  }
  TempDir files;
};

TEST_F(KorapcProgramSer2netTest, ThePowerOnUploadArrivesByteExactOverBothSchemes) {
  for (const bool rfc2217 : {true, false}) {
    VirtualKoraHost kora;
    Ser2netHost server(kora.LinkPath());
    const std::string url = rfc2217 ? server.Rfc2217Url() : server.TcpUrl();
    ProgramRun run(KORAPC_PROGRAM, {"--port", url, "--power-on", PowerOnFile()});
    ASSERT_EQ(run.Wait(kRunTimeoutMs), 0) << url << "\n" << run.Err();
    EXPECT_TRUE(kora.WaitForLog("X: service mode ended")) << url;
    EXPECT_EQ(kora.Commands(), ExpectedCommands()) << url;
    const std::vector<std::uint8_t> memory = kora.Memory();
    ASSERT_EQ(memory.size(), 1024u);
    for (int k = 0; k < 20; ++k) {
      EXPECT_EQ(memory[static_cast<std::size_t>(kAddresses[k])], kPowerOnValues[k])
          << url << " option " << k;
    }
    // No character twice: the instrument received exactly the request, each
    // command's characters once, and X.
    std::size_t bytes = 12 + 1;
    for (const std::string& command : ExpectedCommands()) bytes += command.size();
    EXPECT_EQ(CountOf(kora.Log(), "rx "), bytes) << url;
    EXPECT_TRUE(Contains(run.Out(), "programmed")) << run.Out();
    const std::string history = History();
    EXPECT_TRUE(Contains(history, "\"port\":\"" + url + "\"")) << history;
  }
}

TEST_F(KorapcProgramSer2netTest, APortAnotherClientHoldsIsRefusedWithTheServersWords) {
  VirtualKoraHost kora;
  Ser2netHost server(kora.LinkPath());
  // The other client: a plain connection that ser2net counts as the port's one.
  const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(server.Rfc2217Port()));
  ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  char first = 0;
  ASSERT_EQ(::recv(other, &first, 1, 0), 1);  // ser2net has taken it: its options come

  ProgramRun run(KORAPC_PROGRAM, {"--port", server.Rfc2217Url(), "--power-on", PowerOnFile()});
  ASSERT_EQ(run.Wait(kRunTimeoutMs), 1) << run.Err();
  const std::string err = run.Err();
  EXPECT_TRUE(Contains(err, "Unable to open PC COM Port!")) << err;
  EXPECT_TRUE(Contains(err, "said \"Port already in use\"")) << err;
  EXPECT_TRUE(Contains(err, server.Rfc2217Url())) << err;
  ::close(other);
  EXPECT_FALSE(Contains(kora.Log(), "service-mode request")) << kora.Log();
}

TEST_F(KorapcProgramSer2netTest, Ser2netKilledMidUploadFailsWithinSecondsAndIsRecordedFailed) {
  VirtualKoraHost kora;
  Ser2netHost server(kora.LinkPath());
  ProgramRun run(KORAPC_PROGRAM,
                 {"--port", server.Rfc2217Url(), "--delay", "40", "--power-on", PowerOnFile()});
  ASSERT_TRUE(kora.WaitForLog("command 3:", 60000)) << kora.Log();
  server.Kill();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_EQ(run.Wait(kRunTimeoutMs), 1) << run.Err();
  const auto took = std::chrono::steady_clock::now() - killed;
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(Contains(run.Err(), "PC COM Port")) << run.Err();
  const std::string history = History();
  EXPECT_TRUE(Contains(history, "\"result\":\"failed\"")) << history;
}

}  // namespace
