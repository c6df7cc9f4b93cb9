// Unique identifiers: order, text form and its parsing, generation within one second, and uniqueness across
// processes.

#include "jutils/uid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Utils::UID;

using Words = std::tuple<uint32_t, uint32_t, uint32_t>;

// Gathers the three numbers in a tuple, so that one EXPECT_EQ checks them all and a std::set can
// order and compare whole identifiers.
Words words(const UID& id) { return Words(id.machineNum(), id.timeBits(), id.tickBits()); }

// compare gives 1 when the identifier it is called on comes first, the opposite of strcmp. The
// machine number decides before the time, and the time before the tick.
TEST(UIDTest, CompareHasTheReversedSignOfTheNaturalOrder) {
  struct Case {
    UID a;
    UID b;
    int compare;
  };
  const Case cases[] = {
      {UID(1, 0, 0), UID(2, 0, 0), 1},
      {UID(2, 0, 0), UID(1, 0, 0), -1},
      {UID(1, 5, 0), UID(1, 6, 0), 1},
      {UID(1, 6, 9), UID(1, 5, 10), -1},
      {UID(1, 5, 1), UID(1, 5, 2), 1},
      {UID(3, 4, 5), UID(3, 4, 5), 0},
      {UID(0x80000000, 0, 0), UID(1, 9, 9), -1},  // words compare unsigned
      {UID(1, 0xFFFFFFFF, 0), UID(1, 0, 0xFFFFFFFF), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.compare(c.b), c.compare) << c.a.asText() << " / " << c.b.asText();
    // For UID(1, 0, 0) against UID(2, 0, 0) compare gives 1 and a < b must be true, so each
    // operator pairs with the mirrored test of the sign.
    EXPECT_EQ(c.a<c.b, c.compare> 0);
    EXPECT_EQ(c.a <= c.b, c.compare >= 0);
    EXPECT_EQ(c.a > c.b, c.compare < 0);
    EXPECT_EQ(c.a >= c.b, c.compare <= 0);
    EXPECT_EQ(c.a == c.b, c.compare == 0);
    EXPECT_EQ(c.a != c.b, c.compare != 0);
  }
}

// Making an identifier with this machine number is allowed; only using it in compare or valid ends
// the process. EXPECT_DEATH runs each call in a child process and matches the message, which tells
// the receiver from the argument.
TEST(UIDTest, UnusableMachineNumberFailsAnAssertion) {
  const UID bad(0xdeadbeef, 1, 2);
  const UID good(1, 2, 3);
  EXPECT_DEATH(bad.compare(good),
               "Assertion failed: machineNum_ != 0xdeadbeef, file utils/sdk/uid, line 124");
  EXPECT_DEATH(good.compare(bad),
               "Assertion failed: id.machineNum_ != 0xdeadbeef, file utils/sdk/uid, line 125");
  EXPECT_DEATH(bad.valid(), "Assertion failed: machineNum_ != 0xdeadbeef, file utils/sdk/uid, line 164");
}

TEST(UIDTest, TextRoundTrip) {
  struct Case {
    UID id;
    const char* text;
  };
  // The text is upper-case hexadecimal: machine and time padded to eight digits each, then the
  // tick without padding. 0x12, 0x34 and 5 give 00000012, 00000034 and 5. The all-zero identifier
  // is shortened to a single 0.
  const Case cases[] = {
      {UID(0x12, 0x34, 0x5), "00000012000000345"},
      {UID(0, 0, 0), "0"},
      {UID(0xFFFFFFFF, 0xABCDEF01, 0x1234ABCD), "FFFFFFFFABCDEF011234ABCD"},
      {UID(0, 0, 1), "00000000000000001"},
      {UID(0xC0D1F1ED, 0x40000000, 0), "C0D1F1ED400000000"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.id.asText(), c.text);
    EXPECT_EQ(words(UID(c.text)), words(c.id)) << c.text;
  }
}

TEST(UIDTest, ParsingTable) {
  struct Case {
    const char* text;
    Words expected;
  };
  // The first eight characters are the machine number, the next eight the time and the rest the
  // tick, each read up to its first character that is no hexadecimal digit. In "12G45678ABCDEF01x"
  // the first field stops at G and gives 0x12, the second is whole, and the tick "x" gives 0.
  const Case cases[] = {
      {nullptr, Words(0, 0, 0)},
      {"", Words(0, 0, 0)},
      {"0", Words(0, 0, 0)},
      {"12", Words(0x12, 0, 0)},
      {"0000001200000034", Words(0x12, 0x34, 0)},
      {"000000120000003", Words(0x12, 0x3, 0)},
      {"0000000a0000000b1f", Words(10, 11, 0x1f)},
      {"00000001000000021234567890", Words(1, 2, 0xFFFFFFFF)},  // the tick saturates as strtoul does
      {"12G45678ABCDEF01x", Words(0x12, 0xABCDEF01, 0)},
      {"0x1200000000000000001", Words(0x120000, 0, 1)},
      {"      -1000000020000000003", Words(0xFFFFFFFF, 2, 3)},  // white space and sign as strtoul
      {"-1000000000000005", Words(0xFF000000, 0, 5)},
      {"zzzzzzzzzzzzzzzzzz", Words(0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(words(UID(c.text)), c.expected) << (c.text ? c.text : "null");
}

// A time below 0x10000000 makes an identifier reserved, except for the all-zero one, which is
// neither reserved nor valid.
TEST(UIDTest, ValidReservedAndNull) {
  EXPECT_TRUE(UID(5, 0x10000000 - 1, 0).isReserved());
  EXPECT_FALSE(UID(5, 0x10000000, 0).isReserved());
  EXPECT_FALSE(UID(0, 0, 0).isReserved());
  EXPECT_TRUE(UID(0, 0, 1).isReserved());
  EXPECT_FALSE(UID(0, 0, 0).valid());
  EXPECT_TRUE(UID(0, 1, 0).valid());
  UID id(1, 2, 3);
  id.nullify();
  EXPECT_EQ(id, UID::nullUID());
  EXPECT_FALSE(UID::nullUID().valid());
  EXPECT_STREQ(UID::nullUID().asText(), "0");
}

TEST(UIDTest, GeneratedIdentifiersCountTicksWithinTheirSecond) {
  // The clock is read before and after the loop, so the time bits must lie between the two
  // readings even when a second passes meanwhile.
  const uint32_t earliest = static_cast<uint32_t>(time(nullptr) - 602883519);
  std::vector<UID> ids(2000);
  for (UID& id : ids) id.generate();
  const uint32_t latest = static_cast<uint32_t>(time(nullptr) - 602883519);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].machineNum(), UID::ourMachineNum());
    EXPECT_GE(ids[i].timeBits(), earliest);
    EXPECT_LE(ids[i].timeBits(), latest);
    EXPECT_FALSE(ids[i].isReserved());
    // The first identifier has no predecessor here, and its tick need not be 0, since the process
    // may already have generated others in the same second.
    if (i == 0) continue;
    if (ids[i].timeBits() == ids[i - 1].timeBits()) {
      // Ticks run without gaps within a second and start again at 0 in the next: (t, 0), (t, 1),
      // (t, 2), then (t + 1, 0).
      EXPECT_EQ(ids[i].tickBits(), ids[i - 1].tickBits() + 1);
    } else {
      EXPECT_GT(ids[i].timeBits(), ids[i - 1].timeBits());
      EXPECT_EQ(ids[i].tickBits(), 0u);
    }
    EXPECT_TRUE(ids[i - 1] < ids[i]);
  }
}

TEST(UIDTest, MachineNumberIsDrawnPerProcessAndCanBeSet) {
  const uint32_t drawn = UID::ourMachineNum();
  EXPECT_NE(drawn, 0u);
  EXPECT_NE(drawn, 0xdeadbeefu);
  // The low 22 bits come from the process id, so a process id of 0x400001 would leave 1 in them.
  EXPECT_EQ(drawn & 0x3FFFFF, static_cast<uint32_t>(getpid()) & 0x3FFFFF);
  EXPECT_EQ(UID::ourMachineNum(), drawn);
  UID::ourMachineNum(0x1234);
  EXPECT_EQ(UID::ourMachineNum(), 0x1234u);
  UID id;
  id.generate();
  EXPECT_EQ(id.machineNum(), 0x1234u);
  // Setting 0 does not make the number 0 but brings back the drawn one, which also undoes the
  // override for tests that run later in this process.
  UID::ourMachineNum(0);
  EXPECT_EQ(UID::ourMachineNum(), drawn);
}

// Generates `count` identifiers in a forked child and hands them back through a pipe, while this process
// generates as many.
TEST(UIDTest, ProcessesNeverMakeTheSameIdentifier) {
  constexpr int kCount = 5000;
  const uint32_t parentMachine =
      UID::ourMachineNum();  // drawn before the fork: the child must not inherit it
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    for (int i = 0; i < kCount; ++i) {
      UID id;
      id.generate();
      uint32_t w[3] = {id.machineNum(), id.timeBits(), id.tickBits()};
      // A failed or short write ends the child with status 2, which the parent checks below. _exit
      // keeps the child from returning into the test runner and from flushing buffers copied from
      // the parent.
      if (write(fds[1], w, sizeof w) != static_cast<ssize_t>(sizeof w)) _exit(2);
    }
    _exit(0);
  }
  // Without closing its own write end the parent would never read an end of file, and the loop
  // below would not finish.
  close(fds[1]);
  std::set<Words> seen;
  for (int i = 0; i < kCount; ++i) {
    UID id;
    id.generate();
    EXPECT_EQ(id.machineNum(), parentMachine);
    seen.insert(words(id));
  }
  std::set<uint32_t> childMachines;
  uint32_t w[3];
  int received = 0;
  size_t got = 0;
  char* into = reinterpret_cast<char*>(w);
  // A read may give less than a full identifier. After 8 of the 12 bytes, got is 8 and the next
  // read asks for the remaining 4.
  for (ssize_t n; (n = read(fds[0], into + got, sizeof w - got)) > 0;) {
    got += static_cast<size_t>(n);
    if (got < sizeof w) continue;
    got = 0;
    ++received;
    childMachines.insert(w[0]);
    // The set already holds the parent's identifiers, so a failed insert means a repeat of one of
    // those or of an earlier one from the child.
    EXPECT_TRUE(seen.insert(Words(w[0], w[1], w[2])).second) << "an identifier of both processes";
  }
  close(fds[0]);
  int status = 0;
  // The child is awaited only after the pipe is drained; waiting first could block both sides if
  // the pipe filled up.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(received, kCount);
  // The child must use one machine number throughout, and the lines below read the set's first
  // element, so an empty set has to stop the test here.
  ASSERT_EQ(childMachines.size(), 1u);
  EXPECT_NE(*childMachines.begin(), parentMachine);
  EXPECT_EQ(*childMachines.begin() & 0x3FFFFF, static_cast<uint32_t>(child) & 0x3FFFFF);
  EXPECT_EQ(seen.size(), 2u * kCount);
}

}  // namespace
