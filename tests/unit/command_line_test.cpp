// Reading a command line against an option table: values, switches,
// answers, arguments that name no option, and where reading stops.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Reading {
  CommandLineRead read;
  std::string taken;  // what the handlers saw, in order
};

Reading Read(std::vector<std::string> words) {
  Reading run;
  const auto note = [&run](std::string_view name) {
    return [&run, name](const std::string& v) {
      run.taken += std::string(name) + "=" + v + ";";
      return v == "bad" ? Refusal("refused " + v) : Refusal();
    };
  };
  const std::vector<CommandOption> table = {
      {"--value", OptionTakes::kValue, note("value")},
      {"--switch", OptionTakes::kNothing, note("switch")},
      {"--answer", OptionTakes::kAnswer, note("answer")},
  };
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  run.read = ReadCommandLine(args, table, [&run](std::string_view arg) {
    run.taken += "other=" + std::string(arg) + ";";
    return arg.starts_with("--") ? UnknownOption(arg) : Refusal();
  });
  return run;
}
}  // namespace

TEST(CommandLine, TakesArgumentsInOrderAndStopsWhereItMust) {
  struct Case {
    std::vector<std::string> args;
    std::string taken;
    std::string refusal;
    bool answered;
  } cases[] = {
      {{}, "", "", false},
      {{"--value", "a", "--switch", "in"}, "value=a;switch=;other=in;", "", false},
      // A value is the next argument whatever it looks like.
      {{"--value", "--answer"}, "value=--answer;", "", false},
      {{"--switch", "--value"}, "switch=;", "--value needs a value", false},
      // The first refusal ends the reading: nothing after it is taken.
      {{"--value", "bad", "--switch"}, "value=bad;", "refused bad", false},
      {{"--bogus", "--switch"}, "other=--bogus;", "unknown option \"--bogus\" (--help lists them)", false},
      // An answer ends the reading before a later mistake is seen.
      {{"--answer", "--bogus"}, "answer=;", "", true},
      {{"--bogus", "--answer"}, "other=--bogus;", "unknown option \"--bogus\" (--help lists them)", false},
  };
  for (const auto& c : cases) {
    const Reading run = Read(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(run.taken, c.taken) << what;
    EXPECT_EQ(run.read.refusal, c.refusal) << what;
    EXPECT_EQ(run.read.answered, c.answered) << what;
  }
}
