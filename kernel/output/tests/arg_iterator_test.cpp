/*
 * Checks the walk of an argument iterator over a command line, in its option mode (true) and its
 * plain mode (false). Each test builds a CommandLine first, then a StartEnv on its pointers, then
 * the iterators, so the texts outlive what reads them. A usage text given through optionSpec()
 * decides whether an option takes the argument after it, and the tests call reset() after giving
 * it.
 */
#include "jkkernelout/arg_iterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "jkkernelout/start_env.h"

namespace {

// Takes the iterator by value, so the caller's own does not move.
std::vector<std::string> walk(ArgIterator it) {
  std::vector<std::string> seen;
  for (; *it; ++it) seen.emplace_back(*it);
  return seen;
}

TEST(ArgIteratorTest, StandsAtTheFirstOptionOrPlainArgument) {
  CommandLine line{"in.txt", "-x", "out.txt", "-y"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  EXPECT_STREQ(*env.argIter(), "-x");
  EXPECT_EQ(walk(ArgIterator(env, true)), (std::vector<std::string>{"-x", "-y"}));
  EXPECT_EQ(walk(ArgIterator(env, false)), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST(ArgIteratorTest, OptionSpecDecidesWhichOptionsTakeTheFollowingArgument) {
  CommandLine line{"-o", "out.txt", "-v", "in.txt", "-q", "-n", "7"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  ArgIterator options(env, true);
  options.optionSpec("-o <file> [-v] [-q -n <count>] <input>");
  options.reset();
  std::vector<std::string> values;
  // A missing value is null, which a std::string cannot be built from, so the text "null" stands
  // for it.
  for (; *options; ++options) values.emplace_back(options.optionArg() ? options.optionArg() : "null");
  EXPECT_EQ(values, (std::vector<std::string>{"out.txt", "null", "null", "7"}));

  ArgIterator plain(env, false);
  plain.optionSpec(options.optionSpec());
  plain.reset();
  // out.txt and 7 are left out as the values of -o and -n.
  EXPECT_EQ(walk(plain), (std::vector<std::string>{"in.txt"}));
}

TEST(ArgIteratorTest, WithoutOptionSpecNoOptionTakesAValue) {
  CommandLine line{"-o", "out.txt", "in.txt"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  ArgIterator options(env, true);
  EXPECT_EQ(options.optionArg(), nullptr);
  EXPECT_EQ(walk(ArgIterator(env, false)), (std::vector<std::string>{"out.txt", "in.txt"}));
}

TEST(ArgIteratorTest, PastTheEndGivesNullAndResetStartsAgain) {
  CommandLine line{"a", "-x"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  ArgIterator it(env, true);
  ++it;
  EXPECT_EQ(*it, nullptr);
  EXPECT_EQ(it.optionArg(), nullptr);
  it.reset();
  EXPECT_STREQ(*it, "-x");
}

TEST(ArgIteratorTest, FollowsTheEnvironmentsOptionCharacter) {
  CommandLine line{"+x", "-y", "+z"};
  StartEnv env(line.argc(), line.argv(), nullptr);
  env.optionChar('+');
  EXPECT_EQ(walk(ArgIterator(env, true)), (std::vector<std::string>{"+x", "+z"}));
  EXPECT_EQ(walk(ArgIterator(env, false)), (std::vector<std::string>{"-y"}));
}

}  // namespace
