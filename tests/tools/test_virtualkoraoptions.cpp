#include "tools/virtualkoraoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = VirtualKoraCommand::Action;

TEST(VirtualKoraOptions, NothingGivenRunsWithTheDefaults) {
  const VirtualKoraCommand command = ParseVirtualKoraArgs({});
  EXPECT_EQ(command.action, Action::Run);
  EXPECT_EQ(command.options.link, "");
  EXPECT_EQ(command.options.instrument.serviceCode, "5173920468");
  EXPECT_FALSE(command.options.instrument.serviceAnswer.has_value());
  EXPECT_EQ(command.options.echoDelayMs, 0);
  EXPECT_EQ(command.options.seed, 1u);
  EXPECT_FALSE(command.options.trace);
}

TEST(VirtualKoraOptions, EveryOptionIsTakenAndEveryWrongOneIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  const std::vector<Case> cases{
      {{"--link", "/tmp/kora-a", "--dump", "/tmp/mem.bin", "--trace"}, Action::Run},
      {{"--service-answer", "Z"}, Action::Run},
      {{"--service-answer", "zero"}, Action::Run},
      {{"--service-answer", "ZZ"}, Action::Usage},
      {{"--hangup-service", "12"}, Action::Run},
      {{"--hangup-service", "13"}, Action::Usage},
      {{"--hangup-service", "0"}, Action::Usage},
      {{"--fault", "T@12", "--fault", "lose@1:3"}, Action::Run},
      {{"--fault", "bogus@1"}, Action::Usage},
      {{"--echo-delay", "60000", "--echo-jitter", "0"}, Action::Run},
      {{"--echo-delay", "60001"}, Action::Usage},
      {{"--echo-jitter", "-1"}, Action::Usage},
      {{"--echo-delay", "16ms"}, Action::Usage},
      {{"--seed", "42"}, Action::Run},
      {{"--seed", "x"}, Action::Usage},
      {{"--link"}, Action::Usage},  // a value missing at the end
      {{"--bogus"}, Action::Usage},
      {{"--help", "--bogus"}, Action::Help},  // reading ends at --help
      {{"-h"}, Action::Help},
      {{"--bogus", "--help"}, Action::Usage},
      {{"--runtime-folder", "--bogus"}, Action::RuntimeFolder},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseVirtualKoraArgs(c.args).action, c.action) << c.args[0] << " " << c.args.back();
  }
}

TEST(VirtualKoraOptions, TheValuesLandWhereTheRunReadsThem) {
  const VirtualKoraCommand command = ParseVirtualKoraArgs(
      {"--link", "/tmp/kora-a", "--dump", "/tmp/mem.bin", "--service-code", "0123456789",
       "--service-answer", "none", "--hangup-service", "3", "--fault", "T@12", "--echo-delay", "45",
       "--echo-jitter", "10", "--seed", "7", "--trace"});
  ASSERT_EQ(command.action, Action::Run);
  const VirtualKoraOptions& o = command.options;
  EXPECT_EQ(o.link, "/tmp/kora-a");
  EXPECT_EQ(o.dump, "/tmp/mem.bin");
  EXPECT_EQ(o.instrument.serviceCode, "0123456789");
  EXPECT_EQ(o.instrument.serviceAnswer, std::string());
  EXPECT_EQ(o.instrument.hangUpAtServiceByte, 3);
  ASSERT_EQ(o.instrument.faults.size(), 1u);
  EXPECT_EQ(o.instrument.faults[0].kind, InstrumentFault::Kind::Status);
  EXPECT_EQ(o.instrument.faults[0].command, 12);
  EXPECT_EQ(o.echoDelayMs, 45);
  EXPECT_EQ(o.echoJitterMs, 10);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.trace);
  EXPECT_EQ(ParseVirtualKoraArgs({"--service-answer", "zero"}).options.instrument.serviceAnswer,
            std::string(1, '\0'));
}

}  // namespace
