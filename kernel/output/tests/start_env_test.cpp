/*
 * Checks a tool's start environment: built-in options, option values, plain arguments, usage
 * errors, help text and banner. A CommandLine or a local vector owns the texts and is declared
 * before the environment, which points into it. Where built-in options or option values matter,
 * usage() comes first, as it hands over the usage text and applies the options; arg(), nargs() and
 * optionArg() then read the results. The UsageCase table compares the whole returned text, which
 * is empty for a valid command line.
 */
#include "jkkernelout/start_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

using ::testing::MatchesRegex;

// Splits at newlines. Empty rows are kept, a newline at the very end adds no further row, and text
// after the last newline counts as a row.
std::vector<std::string> lines(const char* text) {
  std::vector<std::string> result;
  std::string current;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      result.push_back(current);
      current.clear();
    } else {
      current += *c;
    }
  }
  if (!current.empty()) result.push_back(current);
  return result;
}

TEST(StartEnvTest, DebugOptionSetsDebugAndVerboseAndIsNoPlainArgument) {
  CommandLine line{"-d", "in.txt"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  EXPECT_STREQ(env.usage("<input>", 1, 1, "Tool.", "1.0"), "");
  EXPECT_TRUE(env.debugMode());
  EXPECT_TRUE(env.verboseMode());
  EXPECT_EQ(env.nargs(), 1u);
  EXPECT_STREQ(env.arg(1u), "in.txt");
  EXPECT_STREQ(env.version(), "1.0");
}

TEST(StartEnvTest, BuiltInOptionsSetTheirFlagsAndClearThemWhenAbsent) {
  CommandLine withVerbose{"-v"};
  StartEnv verbose(withVerbose.argc(), withVerbose.argv(), nullptr);
  // Set beforehand to show that usage() clears debug mode when -d is absent.
  verbose.debugMode(true);
  EXPECT_STREQ(verbose.usage("", 0, 0, nullptr, nullptr), "");
  EXPECT_FALSE(verbose.debugMode());
  EXPECT_TRUE(verbose.verboseMode());

  CommandLine withDebugText{"-dfoo"};
  StartEnv debugText(withDebugText.argc(), withDebugText.argv(), nullptr);
  // The 'd' after the option character lets -dfoo pass the check, but the text must be exactly -d
  // to set debug mode. The maximum of -1 means no limit.
  EXPECT_STREQ(debugText.usage("<input>", 0, -1, nullptr, nullptr), "");
  EXPECT_FALSE(debugText.debugMode());
  EXPECT_FALSE(debugText.verboseMode());
}

TEST(StartEnvTest, OptionValuesAreFoundAndAreNoPlainArguments) {
  CommandLine line{"-o", "out.txt", "in.txt"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  EXPECT_STREQ(env.usage("-o <file> <input>", 1, 1, nullptr, nullptr), "");
  EXPECT_STREQ(env.optionArg("-o"), "out.txt");
  EXPECT_EQ(env.optionArg("-x"), nullptr);
  EXPECT_EQ(env.nargs(), 1u);
  EXPECT_STREQ(env.arg(1u), "in.txt");
}

TEST(StartEnvTest, ValueOfAnOptionDoesNotHideThePlainArgumentsBeforeIt) {
  CommandLine line{"in.txt", "-o", "out.txt"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  EXPECT_STREQ(env.usage("<input> -o <file>", 1, 1, nullptr, nullptr), "");
  EXPECT_STREQ(env.optionArg("-o"), "out.txt");
  EXPECT_EQ(env.nargs(), 1u);
  // Asked again after nargs(), which leaves the shared iterator in plain mode at its end; each
  // call has to set its own mode and start again.
  EXPECT_STREQ(env.optionArg("-o"), "out.txt");
  EXPECT_STREQ(env.arg(1u), "in.txt");
}

TEST(StartEnvTest, OptionTakesNoValueThatLooksLikeAnOption) {
  CommandLine line{"-o", "-v", "in.txt"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  EXPECT_STREQ(env.usage("-o <file> <input>", 1, 1, nullptr, nullptr), "");
  // The argument after -o is itself an option, so -o has no value, and in.txt after -v stays
  // plain.
  EXPECT_EQ(env.optionArg("-o"), nullptr);
  EXPECT_STREQ(env.arg(1u), "in.txt");
}

TEST(StartEnvTest, ArgumentsByTextAndByNumber) {
  CommandLine line{"a", "-i", "b", "c"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  // The u suffix picks the overload by number; a bare 0 would fit the const char* overload just as
  // well.
  EXPECT_STREQ(env.arg(0u), "prog");
  EXPECT_STREQ(env.arg(3u), "c");
  EXPECT_EQ(env.arg(4u), nullptr);
  EXPECT_EQ(env.arg(5u), nullptr);
  EXPECT_EQ(env.nargs(), 3u);
  // By text the result is the index in argv, options included. The program path at index 0 is not
  // searched, so "prog" gives 0 like an absent text.
  EXPECT_EQ(env.arg("-i"), 2);
  EXPECT_EQ(env.arg("-I"), 0);
  EXPECT_EQ(env.arg("prog"), 0);
}

// One command line without its program path, the arguments for usage() and the exact text expected
// back.
struct UsageCase {
  std::vector<const char*> arguments;
  const char* argSpec;
  int minArgs;
  int maxArgs;
  const char* expected;
};

class UsageTextTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTextTest, GivesTheErrorsFollowedByTheUsageMessage) {
  const UsageCase& c = GetParam();
  std::vector<std::string> texts{"prog"};
  texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  // Pointers are taken once the vector is complete, since growing it could move the texts.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  StartEnv env(static_cast<int>(texts.size()), argv.data(), nullptr);
  EXPECT_STREQ(env.usage(c.argSpec, c.minArgs, c.maxArgs, "Tool.", "1.0"), c.expected);
}

// Unknown options and a wrong count are reported together, options first. With a null usage text
// no usage line follows the errors. Limits 1 and 0 accept three arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTextTest,
    ::testing::Values(
        UsageCase{{"-x"}, "-o <file>", 0, -1, "unrecognised option `-x'.\nUsage: prog -o <file>\n"},
        UsageCase{{"-x", "a", "-y"},
                  "<input>",
                  0,
                  -1,
                  "unrecognised option `-x'.\nunrecognised option `-y'.\nUsage: prog <input>\n"},
        UsageCase{{"-o", "out", "-v", "-d", "a"}, "-o <file> <input>", 1, 1, ""},
        UsageCase{{"a"}, "<a> <b>", 2, 2, "Expected at least 2 arguments.\nUsage: prog <a> <b>\n"},
        UsageCase{{}, "<input>", 1, 1, "Expected at least 1 argument.\nUsage: prog <input>\n"},
        UsageCase{{"a", "b", "c"}, "<input>...", 1, 0, ""},
        UsageCase{{"a", "b", "c"}, "[<input>]", 0, 2, "too many arguments.\nUsage: prog [<input>]\n"},
        UsageCase{{}, "", 0, 0, ""}, UsageCase{{"a"}, "", 0, 0, "too many arguments.\nUsage: prog \n"},
        UsageCase{{"-x"}, nullptr, 0, 0, "unrecognised option `-x'.\n"},
        UsageCase{{"-q"},
                  "-o <file>",
                  1,
                  1,
                  "unrecognised option `-q'.\nExpected at least 1 argument.\nUsage: prog -o <file>\n"}));

TEST(StartEnvTest, HelpPrintsTheUsageMessageAndTheBuiltInOptions) {
  CommandLine line{"-help"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  ::testing::internal::CaptureStdout();
  // The help goes to stdout during this call, while the count error comes back in the result, as
  // -help is no plain argument.
  const String errors = env.usage("-o <file> <input>", 1, 1, nullptr, nullptr);
  // Text still in the stdio buffer would miss the capture.
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Usage: prog -o <file> <input>\n"
            "-d\t\tdebug mode\n"
            "-v\t\tverbose mode\n"
            "-help\t\tHelp\n");
  EXPECT_STREQ(errors, "Expected at least 1 argument.\nUsage: prog -o <file> <input>\n");
}

TEST(StartEnvTest, HelpMessageWritesNothingWhenNotAskedAndNoUsageLineWithoutUsageText) {
  CommandLine line{};
  StartEnv env(line.argc(), line.argv(), nullptr);
  ::testing::internal::CaptureStdout();
  env.helpMessage(false);
  env.optionChar('/');
  env.helpMessage(true);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "/d\t\tdebug mode\n/v\t\tverbose mode\n/help\t\tHelp\n");
  EXPECT_STREQ(env.usageMsg(), "");
}

// Makes the compiler text again from the test's own compiler; it matches when the library is built
// with the same one. Major release 12 prints as C, in hexadecimal.
std::string compilerText() {
  char text[32];
  std::snprintf(text, sizeof text, "GCC v%X.%02X", __GNUC__, __GNUC_MINOR__);
  return text;
}

TEST(StartEnvTest, BannerShowsDescriptionVersionAndBuildBetweenRowsOfStars) {
  CommandLine line{};
  StartEnv env(line.argc(), line.argv(), nullptr);
  env.usage("", 0, -1, "J Data Shell.", "1.2");
  const String banner = env.banner();
  const std::string stars(78, '*');
  const std::vector<std::string> rows = lines(banner);
  ASSERT_EQ(rows.size(), 4u) << banner;
  EXPECT_EQ(rows[0], stars);
  EXPECT_EQ(rows[1], "J Data Shell.");
  const std::string built = "1.2 Built with " + compilerText();
  EXPECT_EQ(rows[2].substr(0, built.size()), built);
  // The date varies with the build, so its form is checked. The day may begin with a blank, since
  // __DATE__ pads a one-digit day.
  EXPECT_THAT(rows[2].substr(built.size()),
              MatchesRegex(" on [A-Z][a-z][a-z] [ 1-3][0-9] [0-9][0-9][0-9][0-9]\\."));
  EXPECT_EQ(rows[3], stars);
  EXPECT_EQ(banner[banner.size() - 1], '\n');
}

TEST(StartEnvTest, BannerWithoutDescriptionOrVersion) {
  CommandLine line{};
  StartEnv env(line.argc(), line.argv(), nullptr);
  const std::vector<std::string> rows = lines(env.banner());
  ASSERT_EQ(rows.size(), 4u);
  // usage() was not called, so the description is null; it gives an empty row, not a missing one.
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2].rfind("Built with " + compilerText() + " on ", 0), 0u);
}

TEST(StartEnvTest, NewestEnvironmentIsTheProgramEnvironmentUntilDestroyed) {
  CommandLine line{"+x", "+y", "-z"};
  auto original = std::make_unique<StartEnv>(line.argc(), line.argv(), nullptr);
  EXPECT_EQ(StartEnv::programEnv(), original.get());
  {
    CommandLine other{};
    StartEnv newer(other.argc(), other.argv(), nullptr);
    EXPECT_EQ(StartEnv::programEnv(), &newer);
  }
  // The pointer goes to null and not back to the older environment, which still exists.
  EXPECT_EQ(StartEnv::programEnv(), nullptr);

  StartEnv* const before = StartEnv::programEnv();
  StartEnv copy(*original);
  EXPECT_EQ(StartEnv::programEnv(), before);
  // With the original gone, the checks below show that the copy's iterator reads the copy's own
  // option character.
  original.reset();
  copy.optionChar('+');
  EXPECT_EQ(copy.nargs(), 1u);
  EXPECT_STREQ(copy.arg(1u), "-z");
  ArgIterator options = copy.argIter();
  options.findOptions(true);
  options.reset();
  EXPECT_STREQ(*options, "+x");
}

}  // namespace
