// Tests of the configuration store: keys, values, listings, the store file and its sharing between
// processes. Every test works on a store file of its own in a fresh temporary folder.
#include "jsys/config.h"

#include <fcntl.h>
#include <spawn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jkit_testing/program_location.h"

// Handed to posix_spawn in runTool, so the tool inherits the JIF_CONFIG_FILE that the test has set
// and opens the same store.
extern char** environ;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The first variable that is set and not empty wins, in the order of the list.
std::string temporaryRoot() {
  for (const char* name : {"TEMP", "TEMPDIR", "TMP", "TMPDIR"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A value read as text: the result code and the text.
struct Text {
  int result;
  std::string text;
};

// Doubles the buffer for as long as the call answers -2, so a text of 1000 characters, 1001 bytes
// with its terminator, is read on the fifth try with 1024 bytes. Any other code ends the loop, and
// the text is then whatever the call left in the buffer, which BufferRules expects to be empty on
// failure.
Text getString(const char* key) {
  std::vector<char> buffer(64);
  for (;;) {
    const int result = JIF_GetConfigString(key, buffer.data(), static_cast<int32_t>(buffer.size()));
    if (result != -2) return {result, buffer.data()};
    buffer.resize(buffer.size() * 2);
  }
}

struct Listing {
  int result;
  std::vector<std::string> entries;
};

// Takes over the list and frees it, so callers keep only the copied strings. A successful list
// ends with a null pointer; a failed call must have set the list to null, and that null goes to
// the free function as well.
Listing takeList(int result, char** list) {
  Listing listing{result, {}};
  if (result == 0) {
    for (char** entry = list; *entry; ++entry) listing.entries.push_back(*entry);
  } else {
    EXPECT_EQ(list, nullptr);
  }
  JIF_FreeEnumerateConfig(list);
  return listing;
}

Listing children(const char* key) {
  // Starts as a pointer that is not null, so that a failing call which forgets to clear it is
  // caught by the null check in takeList. The value is never followed if the call does its part.
  char** list = reinterpret_cast<char**>(1);
  const int result = JIF_EnumerateConfigChildren(key, &list);
  return takeList(result, list);
}

Listing keys(const char* key) {
  char** list = reinterpret_cast<char**>(1);
  const int result = JIF_EnumerateConfigKeys(key, &list);
  return takeList(result, list);
}

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Gives each test a fresh folder and points JIF_CONFIG_FILE at a path in it. The store itself is
// not created, so a test begins without one and the first write has to make it. Some tests change
// the variable midway and expect the next call to follow it.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temporaryRoot() + "/config_test.XXXXXX";
    // mkdtemp writes the chosen name over the X characters in place, so `folder_` can be copied
    // from `pattern` only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    store_ = folder_ + "/config";
    setenv("JIF_CONFIG_FILE", store_.c_str(), 1);
  }

  void TearDown() override {
    unsetenv("JIF_CONFIG_FILE");
    std::filesystem::remove_all(folder_);
  }

  // Runs the jconfig tool on this test's store.
  ToolRun runTool(const std::vector<std::string>& arguments) {
    // Output goes to files, since a pipe that nobody reads while the parent waits could fill up
    // and block the tool. Each run truncates them, so nothing from an earlier run is left.
    const std::string outPath = folder_ + "/tool.out";
    const std::string errPath = folder_ + "/tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(JCONFIG_TOOL)};
    // The pointers refer to the caller's strings, which live until this function returns;
    // posix_spawn takes non-const pointers but does not change the text.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, JCONFIG_TOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    // Waiting for the end of the tool comes before reading its files, which are complete only
    // then.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), readFile(outPath), readFile(errPath)};
  }

  std::string folder_;
  std::string store_;
};

TEST_F(ConfigTest, StringsAndNumbersReadBackAsStored) {
  // Holds the bytes 1 to 255; zero cannot be part of a C string. Together with the empty text this
  // covers quotes, line ends and bytes above 127 on their way through the store file.
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  for (const std::string& text : {std::string("hello world"), std::string(), everyByte}) {
    ASSERT_EQ(JIF_PutConfigString("JTools.BaseJFilename", text.c_str()), 0);
    const Text read = getString("JTools.BaseJFilename");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.text, text);
  }
  for (const int32_t number : {0, -5, 12345, INT32_MIN, INT32_MAX}) {
    ASSERT_EQ(JIF_PutConfigNumber("JUtils.Log.Level", number), 0);
    // 7 is not among the stored numbers, so a call that reports success without writing is
    // noticed.
    int32_t read = 7;
    EXPECT_EQ(JIF_GetConfigNumber("JUtils.Log.Level", &read), 0);
    EXPECT_EQ(read, number);
    // A number can be read as text and comes back in decimal.
    EXPECT_EQ(getString("JUtils.Log.Level").text, std::to_string(number));
  }
  // A value changes kind when stored again, in either direction.
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.Level", "high"), 0);
  EXPECT_EQ(getString("JUtils.Log.Level").text, "high");
  ASSERT_EQ(JIF_PutConfigNumber("JTools.BaseJFilename", 3), 0);
  EXPECT_EQ(getString("JTools.BaseJFilename").text, "3");
  // One entry after four writes: storing again replaces the value, even when its kind changes.
  EXPECT_THAT(keys("JTools").entries, ElementsAre("JTools.BaseJFilename"));
}

TEST_F(ConfigTest, StringIsNotReadAsNumber) {
  // A string of digits stays a string. The number call fails on it just as on a missing value, and
  // leaves the caller's variable as it was.
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.Level", "12"), 0);
  int32_t number = 99;
  EXPECT_EQ(JIF_GetConfigNumber("JUtils.Log.Level", &number), -1);
  EXPECT_EQ(number, 99);
  EXPECT_EQ(JIF_GetConfigNumber("JUtils.Log.Missing", &number), -1);
}

TEST_F(ConfigTest, BufferRules) {
  ASSERT_EQ(JIF_PutConfigString("A.Text", "abcd"), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.Number", -123), 0);
  struct Case {
    const char* key;
    int32_t size;
    int result;
    const char* text;
  };
  // The size counts the terminator: "abcd" and "-123" both need 5 bytes. With 4 the result is -2
  // and the buffer is emptied, not filled with a cut text. Missing values and an empty key give
  // -1, also with an emptied buffer.
  for (const Case& c : {Case{"A.Text", 5, 0, "abcd"}, Case{"A.Text", 4, -2, ""}, Case{"A.Text", 1, -2, ""},
                        Case{"A.Number", 5, 0, "-123"}, Case{"A.Number", 4, -2, ""}, Case{"A.Missing", 5, -1, ""},
                        Case{"B.Text", 5, -1, ""}, Case{"", 5, -1, ""}}) {
    SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.size));
    // Filled beforehand, so that an empty text afterwards proves the call wrote the terminator.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(JIF_GetConfigString(c.key, buffer, c.size), c.result);
    EXPECT_STREQ(buffer, c.text);
  }
  // A buffer of size 0 is never written.
  char untouched = 'x';
  // With size 0 the result still tells a value that is present but does not fit (-2) from a
  // missing one (-1). A negative size is an error in itself, even for a value that exists.
  EXPECT_EQ(JIF_GetConfigString("A.Text", &untouched, 0), -2);
  EXPECT_EQ(JIF_GetConfigString("A.Missing", &untouched, 0), -1);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(JIF_GetConfigString("A.Text", &untouched, -1), -1);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(ConfigTest, KeysAreNormalised) {
  for (const char* spelling : {"JUtils.Log.Level", ".JUtils..Log.Level.", "...JUtils.Log...Level...",
                               "JUtils\\Log.Level"}) {
    SCOPED_TRACE(spelling);
    // The spelling is stored as its own value, so reading it through the plain key shows that this
    // very write reached the same place and not a neighbouring one. Dots at the ends and repeated
    // dots are dropped, and a single backslash between key parts counts as a dot.
    ASSERT_EQ(JIF_PutConfigString(spelling, spelling), 0);
    EXPECT_EQ(getString("JUtils.Log.Level").text, spelling);
    EXPECT_EQ(getString(spelling).text, spelling);
    EXPECT_THAT(keys("..JUtils.Log.").entries, ElementsAre("JUtils.Log.Level"));
    EXPECT_THAT(children("JUtils.").entries, ElementsAre("Log"));
  }
  // A value at the top of the tree: a key of one part.
  ASSERT_EQ(JIF_PutConfigNumber(".Top.", 1), 0);
  EXPECT_EQ(getString("Top").text, "1");
}

TEST_F(ConfigTest, KeysThatNameNothingFailEverywhere) {
  // The longest key path that is accepted has 1006 characters and the longest value name 256. The
  // write below has to succeed at exactly these lengths, and the strings after it go over them.
  const std::string longestKey(1024 - 18, 'k');
  const std::string longestName(256, 'n');
  ASSERT_EQ(JIF_PutConfigNumber((longestKey + "." + longestName).c_str(), 1), 0);
  EXPECT_EQ(getString((longestKey + "." + longestName).c_str()).text, "1");
  // 1007 characters of key path, one more than the limit.
  const std::string tooLongKey = longestKey + "k." + "v";
  const std::string tooLongName = "A." + longestName + "n";
  // The limit applies to the path as a whole: two parts of 600 characters make "A.p...p.p...p"
  // 1203 characters long, though either part alone would be under 1006.
  const std::string tooLongPath = "A." + std::string(600, 'p') + "." + std::string(600, 'p') + ".v";
  // Removes the store that the valid write made, so that the last check can tell whether any of
  // the failing calls created one.
  std::remove(store_.c_str());
  for (const char* key : {"", ".", "...", static_cast<const char*>(nullptr), tooLongKey.c_str(), tooLongName.c_str(),
                          tooLongPath.c_str(), "A\\\\B.v", "\\A.v", "A\\.v", "A.x\\y"}) {
    SCOPED_TRACE(key ? key : "null");
    char buffer[4] = "xx";
    int32_t number = 5;
    EXPECT_EQ(JIF_GetConfigString(key, buffer, sizeof buffer), -1);
    // The buffer held "xx", so a failing read has to empty it for a bad key too.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(JIF_GetConfigNumber(key, &number), -1);
    EXPECT_EQ(JIF_PutConfigString(key, "text"), -1);
    EXPECT_EQ(JIF_PutConfigNumber(key, 1), -1);
    EXPECT_EQ(JIF_DeleteConfigValue(key), -1);
    // Neither failing call for this key may touch the number.
    EXPECT_EQ(number, 5);
  }
  for (const char* key : {"", ".", "...", static_cast<const char*>(nullptr), tooLongName.c_str()}) {
    SCOPED_TRACE(key ? key : "null");
    EXPECT_EQ(children(key).result, -1);
    EXPECT_EQ(keys(key).result, -1);
  }
  EXPECT_FALSE(std::filesystem::exists(store_)) << "a failed write left a store behind";
}

TEST_F(ConfigTest, NamesIgnoreCaseAndKeepTheirFirstCase) {
  // The second write spells every part differently but reaches the same value: the number becomes
  // 2 while the listing keeps the names of the first write.
  ASSERT_EQ(JIF_PutConfigNumber("JUtils.Log.Level", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("JUTILS.log.LEVEL", 2), 0);
  int32_t number = 0;
  EXPECT_EQ(JIF_GetConfigNumber("jutils.LOG.level", &number), 0);
  EXPECT_EQ(number, 2);
  EXPECT_THAT(keys("JUtils.Log").entries, ElementsAre("JUtils.Log.Level"));
  EXPECT_THAT(children("JUTILS").entries, ElementsAre("Log"));
  // A listing starts with the key as the caller spelled it; the names below come from the store.
  EXPECT_THAT(keys("jutils").entries, ElementsAre("jutils.Log.Level"));
  EXPECT_EQ(JIF_DeleteConfigValue("jUtIlS.lOg.LeVeL"), 0);
  EXPECT_EQ(getString("JUtils.Log.Level").result, -1);
}

TEST_F(ConfigTest, KeyListingWalksValuesFirstThenChildrenInOrder) {
  // Stored out of order on purpose. The values of a key come in the order they were stored, then
  // its children sorted without regard to case, each listed the same way before the next: A.C.v
  // precedes A.C.D.w, and both follow A.b.v.
  ASSERT_EQ(JIF_PutConfigNumber("A.z", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.b.v", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.a", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A._x.v", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.C.D.w", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.C.v", 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.m", 1), 0);
  // A name of 256 characters can be stored, yet the listing below must not contain it.
  ASSERT_EQ(JIF_PutConfigNumber(("A." + std::string(256, 'n')).c_str(), 1), 0);
  ASSERT_EQ(JIF_PutConfigNumber("Other.v", 1), 0);
  // Storing a value again keeps its place; deleting and storing it moves it to the end.
  ASSERT_EQ(JIF_PutConfigString("A.z", "again"), 0);
  // The values go from z, a, m to z, m and then z, m, A. The new one also has the new spelling, as
  // deletion removed the old name.
  ASSERT_EQ(JIF_DeleteConfigValue("A.a"), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.A", 1), 0);
  // Names of more than 255 characters are left out.
  EXPECT_THAT(keys("A").entries,
              ElementsAre("A.z", "A.m", "A.A", "A.b.v", "A.C.v", "A.C.D.w", "A._x.v"));
  // Values only in child keys are listed; a tree without values or a missing key fails.
  ASSERT_EQ(JIF_DeleteConfigValue("E.F.missing"), -1);
  ASSERT_EQ(JIF_PutConfigNumber("E.F.G.v", 1), 0);
  EXPECT_THAT(keys("E").entries, ElementsAre("E.F.G.v"));
  // The keys E, E.F and E.F.G remain after this, but with no value under them a key listing fails
  // as it does for a missing key.
  ASSERT_EQ(JIF_DeleteConfigValue("E.F.G.v"), 0);
  EXPECT_EQ(keys("E").result, -1);
  EXPECT_EQ(keys("E.F").result, -1);
  EXPECT_EQ(keys("Missing").result, -1);
}

TEST_F(ConfigTest, ChildListingIsSortedIgnoringCase) {
  // "A.value" is a value directly in A, so it must not appear among the children, nor be accepted
  // as a key further down.
  for (const char* key : {"A.b.v", "A.C.v", "A._x.v", "A.a1.v", "A.a.v", "A.value"}) {
    ASSERT_EQ(JIF_PutConfigNumber(key, 1), 0);
  }
  // Upper-case order puts "_" after the letters.
  EXPECT_THAT(children("A").entries, ElementsAre("a", "a1", "b", "C", "_x"));
  // A key that exists without children succeeds with an empty list; only a missing key fails.
  const Listing leaf = children("A.b");
  EXPECT_EQ(leaf.result, 0);
  EXPECT_THAT(leaf.entries, IsEmpty());
  EXPECT_EQ(children("A.value").result, -1);
  EXPECT_EQ(children("Missing").result, -1);
}

TEST_F(ConfigTest, ChildListingStopsAt255Names) {
  // The file is written by hand because the keys need no values. The names run from K299 down to
  // K000, so a listing that stopped after the first 255 records would give K045 to K299. Expecting
  // K000 to K254 shows that sorting comes before the cut. The zeros in front make text order equal
  // number order.
  std::string text = "VeskSoft configuration 1\n";
  for (int i = 299; i >= 0; --i) {
    const std::string digits = std::to_string(i);
    text += "key Top.K" + std::string(3 - digits.size(), '0') + digits + "\n";
  }
  writeFile(store_, text);
  const Listing listing = children("Top");
  ASSERT_EQ(listing.result, 0);
  ASSERT_EQ(listing.entries.size(), 255u);
  EXPECT_EQ(listing.entries.front(), "K000");
  EXPECT_EQ(listing.entries.back(), "K254");
}

TEST_F(ConfigTest, DeleteRules) {
  ASSERT_EQ(JIF_PutConfigString("A.s", "text"), 0);
  ASSERT_EQ(JIF_PutConfigNumber("A.n", 4), 0);
  // Both kinds of value are deleted by the same call, and a second deletion fails because the
  // value is gone.
  EXPECT_EQ(JIF_DeleteConfigValue("A.s"), 0);
  EXPECT_EQ(getString("A.s").result, -1);
  EXPECT_EQ(JIF_DeleteConfigValue("A.s"), -1);
  EXPECT_EQ(JIF_DeleteConfigValue("A.n"), 0);
  EXPECT_EQ(JIF_DeleteConfigValue("A.n"), -1);
  ASSERT_EQ(JIF_PutConfigNumber("A.kept", 1), 0);
  // Deleting in a missing key makes the key, then fails.
  EXPECT_EQ(JIF_DeleteConfigValue("A.New.Deeper.v"), -1);
  // Both missing levels, New and Deeper, were made by the failed deletion. They hold no value, so
  // the key listing shows nothing but A.kept.
  EXPECT_THAT(children("A").entries, ElementsAre("New"));
  EXPECT_THAT(children("A.New").entries, ElementsAre("Deeper"));
  EXPECT_EQ(children("A.New.Deeper").result, 0);
  EXPECT_THAT(keys("A").entries, ElementsAre("A.kept"));
}

TEST_F(ConfigTest, StoreFileIsTextWithEscapes) {
  ASSERT_EQ(JIF_PutConfigNumber("JUtils.Log.Level", 3), 0);
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.File", "C:\\logs\\run log.txt"), 0);
  ASSERT_EQ(JIF_PutConfigString("Top", "a\"b"), 0);
  ASSERT_EQ(JIF_PutConfigString("JTools.Base Name", "line\n\xE9"), 0);
  // The failed deletion leaves a key without values, which the file has to keep as a record of its
  // own.
  ASSERT_EQ(JIF_DeleteConfigValue("Empty.v"), -1);
  // A value at the top comes first, then the keys sorted by name, each followed by its values in
  // stored order and its children. A space is escaped in names, where it would end the name, but
  // stays plain inside a quoted text. Quotes and backslashes in a text take a backslash, and the
  // line end and the byte 0xE9 become hexadecimal escapes.
  EXPECT_EQ(readFile(store_),
            "VeskSoft configuration 1\n"
            "string Top \"a\\\"b\"\n"
            "key Empty\n"
            "key JTools\n"
            "string JTools.Base\\x20Name \"line\\x0A\\xE9\"\n"
            "key JUtils\n"
            "key JUtils.Log\n"
            "number JUtils.Log.Level 3\n"
            "string JUtils.Log.File \"C:\\\\logs\\\\run log.txt\"\n");
  // Names hold any byte but the dot, the backslash and zero, and survive the file.
  std::string name;
  // 253 bytes remain of the 255, which is within the limit for a name. The value name is cut to
  // 200, short enough to be listed.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '.' && byte != '\\') name += static_cast<char>(byte);
  }
  const std::string key = name + "." + name.substr(0, 200);
  ASSERT_EQ(JIF_PutConfigString(key.c_str(), "odd"), 0);
  EXPECT_EQ(getString(key.c_str()).text, "odd");
  EXPECT_THAT(keys(name.c_str()).entries, ElementsAre(key));
}

TEST_F(ConfigTest, HandWrittenStoresAreRead) {
  // A null `value` means the store is readable but has no such value.
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // What a reader must accept: an empty file, a last line without a line end, keys repeated in
  // another case or declared after their values, hexadecimal digits in either case, and zeros in
  // front of a number.
  for (const Case& c : {
           Case{"", "A.v", nullptr},
           Case{"VeskSoft configuration 1", "A.v", nullptr},
           Case{"VeskSoft configuration 1\nnumber A.v -2147483648", "A.v", "-2147483648"},
           Case{"VeskSoft configuration 1\nstring A.v \"x\"\nkey A\nkey A.B\nkey a\n", "a.V", "x"},
           Case{"VeskSoft configuration 1\nstring A\\x2c.v \"\\x41\\x2c\\x2C\"\n", "A,.v", "A,,"},
           Case{"VeskSoft configuration 1\nnumber A.v 007\n", "A.v", "7"},
       }) {
    SCOPED_TRACE(c.text);
    writeFile(store_, c.text);
    const Text read = getString(c.key);
    EXPECT_EQ(read.result, c.value ? 0 : -1);
    if (c.value) {
      EXPECT_EQ(read.text, c.value);
    }
  }
}

TEST_F(ConfigTest, DamagedStoreIsReportedOnceAndLeftAlone) {
  struct Case {
    const char* text;
    const char* message;
  };
  // One character over each limit: 257 for a value name, 1007 for a key path. The same limits hold
  // for a file as for the calls.
  const std::string nameTooLong = "VeskSoft configuration 1\nnumber " + std::string(257, 'n') + " 1\n";
  const std::string pathTooLong = "VeskSoft configuration 1\nkey " + std::string(1007, 'k') + "\n";
  for (const Case& c : {
           Case{"VeskSoft configuration 2\n", "line 1 (not a configuration store)"},
           Case{"\n", "line 1 (not a configuration store)"},
           Case{"VeskSoft configuration 1\n\n", "line 2 (unknown record)"},
           Case{"VeskSoft configuration 1\nkey A\ntext A.v \"x\"\n", "line 3 (unknown record)"},
           Case{"VeskSoft configuration 1\nkey A..B\n", "line 2 (empty name)"},
           Case{"VeskSoft configuration 1\nkey A\\x2EB\n", "line 2 (name holding a dot or a backslash)"},
           Case{"VeskSoft configuration 1\nkey A B\n", "line 2 (unexpected text at the end of the line)"},
           Case{"VeskSoft configuration 1\nkey A\\x0\n", "line 2 (bad escape)"},
           Case{"VeskSoft configuration 1\nstring A.v \"\\x00\"\n", "line 2 (bad escape)"},
           Case{"VeskSoft configuration 1\nstring A.v \"x\n", "line 2 (text without its closing quote)"},
           Case{"VeskSoft configuration 1\nstring A.v x\n", "line 2 (text without its opening quote)"},
           Case{"VeskSoft configuration 1\nstring A.v \"\tx\"\n", "line 2 (unescaped byte in a text)"},
           Case{"VeskSoft configuration 1\nnumber A.v 2147483648\n", "line 2 (number out of range)"},
           Case{"VeskSoft configuration 1\nnumber A.v 1x\n", "line 2 (unexpected text at the end of the line)"},
           Case{"VeskSoft configuration 1\nnumber A.v\n", "line 2 (missing value)"},
           Case{"VeskSoft configuration 1\nnumber A.v 1\nstring a.V \"\"\n", "line 3 (value given twice)"},
           Case{nameTooLong.c_str(), "line 2 (value name too long)"},
           Case{pathTooLong.c_str(), "line 2 (key path too long)"},
       }) {
    SCOPED_TRACE(c.text);
    // A store file of its own for each case, so that each report is a new one.
    static int number = 0;
    const std::string path = folder_ + "/damaged" + std::to_string(++number);
    setenv("JIF_CONFIG_FILE", path.c_str(), 1);
    writeFile(path, c.text);
    ::testing::internal::CaptureStderr();
    char buffer[8];
    // Six calls of different kinds meet the same damage. Reads and writes alike must fail, and
    // together they may produce one report.
    EXPECT_EQ(JIF_GetConfigString("A.v", buffer, sizeof buffer), -1);
    EXPECT_EQ(JIF_PutConfigString("A.v", "new"), -1);
    EXPECT_EQ(JIF_PutConfigNumber("A.w", 1), -1);
    EXPECT_EQ(JIF_DeleteConfigValue("A.v"), -1);
    EXPECT_EQ(keys("A").result, -1);
    EXPECT_EQ(children("A").result, -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("\"" + path + "\" is damaged at " + c.message));
    // The first line end is also the last character, so exactly one line was printed.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "reported more than once: " << err;
    // Writing to a damaged store is refused so that what is still in it can be saved; the file has
    // to be the same byte for byte.
    EXPECT_EQ(readFile(path), c.text);
    // The message quotes the path, so the buffer has room for the longest path and the words
    // around it.
    char damage[PATH_MAX + 256];
    EXPECT_EQ(JIF_ConfigStoreDamage(damage, sizeof damage), 1);
    EXPECT_THAT(std::string(damage), HasSubstr("\"" + path + "\" is damaged at " + c.message)) << "kept for a box";
  }
  // A store read whole again forgets the damage.
  const std::string whole = folder_ + "/whole";
  setenv("JIF_CONFIG_FILE", whole.c_str(), 1);
  writeFile(whole, "VeskSoft configuration 1\n");
  EXPECT_EQ(getString("A.v").result, -1);
  // Starts with a text in it, so that the empty string checked below has to come from the call.
  char damage[8] = "x";
  EXPECT_EQ(JIF_ConfigStoreDamage(damage, sizeof damage), 0);
  EXPECT_STREQ(damage, "");
  // A store that cannot be read at all is reported as well.
  const std::string folderStore = folder_ + "/folder";
  // A folder in place of the file fails to be read for any user, whereas a file without read
  // permission would still open for root.
  ASSERT_EQ(mkdir(folderStore.c_str(), 0700), 0);
  setenv("JIF_CONFIG_FILE", folderStore.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(getString("A.v").result, -1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot read the configuration store"));
}

TEST_F(ConfigTest, StoreIsMadePrivate) {
  // Two missing folders above the store: the read must leave them missing, and the write has to
  // make both.
  const std::string nested = folder_ + "/made/here/config";
  setenv("JIF_CONFIG_FILE", nested.c_str(), 1);
  EXPECT_EQ(getString("A.v").result, -1);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/made")) << "a read made folders";
  ASSERT_EQ(JIF_PutConfigNumber("A.v", 1), 0);
  const auto mode = [](const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // The mask drops the file type and keeps the special bits, so an unexpected one of those would
    // fail the comparison too.
    return status.st_mode & 07777;
  };
  EXPECT_EQ(mode(folder_ + "/made"), 0700u);
  EXPECT_EQ(mode(folder_ + "/made/here"), 0700u);
  EXPECT_EQ(mode(nested), 0600u);
  // The lock is a file of its own beside the store, and remains after the write.
  EXPECT_EQ(mode(nested + ".lock"), 0600u);
  // A rewrite leaves no temporary file behind.
  ASSERT_EQ(JIF_PutConfigNumber("A.w", 2), 0);
  // The second write replaces an existing store, and its folder is then listed whole: any leftover
  // would show up as a third name. Sorting is needed because a directory iterator promises no
  // order.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/made/here")) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_THAT(files, ElementsAre("config", "config.lock"));
}

TEST_F(ConfigTest, StoreIsFoundThroughTheEnvironment) {
  const char* oldHome = getenv("HOME");
  const char* oldConfigHome = getenv("XDG_CONFIG_HOME");
  // Copied before anything is changed, because setenv and unsetenv may invalidate the pointers
  // that getenv returned.
  const std::string savedHome = oldHome ? oldHome : "";
  const std::string savedConfigHome = oldConfigHome ? oldConfigHome : "";
  // The fixture's variable names the store directly and would hide the search that is tested here.
  unsetenv("JIF_CONFIG_FILE");
  setenv("XDG_CONFIG_HOME", (folder_ + "/xdg").c_str(), 1);
  ASSERT_EQ(JIF_PutConfigNumber("A.v", 1), 0);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/xdg/VeskSoft/config"));
  setenv("HOME", (folder_ + "/home").c_str(), 1);
  // An empty or relative XDG_CONFIG_HOME counts as not set, and the store under HOME is used
  // instead. A relative path that was honoured would leave a folder named "relative" in the
  // working directory, which is checked below.
  for (const char* ignored : {"", "relative/xdg"}) {
    setenv("XDG_CONFIG_HOME", ignored, 1);
    ASSERT_EQ(JIF_PutConfigNumber("A.v", 2), 0);
  }
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(JIF_PutConfigNumber("A.v", 3), 0);
  // The writes of 2 and 3 went to this file, and the last one has to be what it holds.
  EXPECT_THAT(readFile(folder_ + "/home/.config/VeskSoft/config"), HasSubstr("number A.v 3\n"));
  EXPECT_FALSE(std::filesystem::exists("relative"));
  setenv("HOME", savedHome.c_str(), 1);
  if (oldConfigHome) setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
}

TEST_F(ConfigTest, AnotherProcessSeesTheStore) {
  // The library in this process and the tool in another take turns writing, and each has to see
  // the other's change at once. A copy of the store kept in memory and not refreshed would fail
  // here.
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.File", "run.log"), 0);
  ToolRun run = runTool({"get", "jutils.log.file"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "run.log\n");
  // Far longer than the 64 bytes getString begins with, so a fixed small buffer on either side
  // would cut it.
  const std::string longText(1000, 'x');
  EXPECT_EQ(runTool({"set", "JTools.BaseJFilename", longText}).exitCode, 0);
  EXPECT_EQ(getString("JTools.BaseJFilename").text, longText);
  EXPECT_EQ(runTool({"get", "JTools.BaseJFilename"}).out, longText + "\n");
  EXPECT_EQ(runTool({"set-number", "JUtils.Log.Level", "-7"}).exitCode, 0);
  int32_t number = 0;
  EXPECT_EQ(JIF_GetConfigNumber("JUtils.Log.Level", &number), 0);
  EXPECT_EQ(number, -7);
  EXPECT_EQ(runTool({"children", "JUtils"}).out, "Log\n");
  EXPECT_EQ(runTool({"list", "JUtils"}).out, "JUtils.Log.File\nJUtils.Log.Level\n");
  EXPECT_EQ(runTool({"delete", "JUtils.Log.File"}).exitCode, 0);
  EXPECT_EQ(getString("JUtils.Log.File").result, -1);
}

TEST_F(ConfigTest, ToolReportsFailures) {
  // Exit code 1 is a request that was understood but failed, with its exact message; 2 is a wrong
  // command line, for which `message` is null and only the start of the usage text is compared.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  for (const Case& c : {
           Case{{"get", "Missing.v"}, 1, "jconfig: Missing.v: no such value\n"},
           Case{{"delete", "Missing.v"}, 1, "jconfig: Missing.v: no such value\n"},
           Case{{"set", "...", "x"}, 1, "jconfig: ...: cannot store the value\n"},
           Case{{"set-number", "A.v", "2147483648"}, 1, "jconfig: 2147483648: not a 32-bit number\n"},
           Case{{"set-number", "A.v", "12x"}, 1, "jconfig: 12x: not a 32-bit number\n"},
           Case{{"children", "Absent"}, 1, "jconfig: Absent: no such key\n"},
           Case{{"list", "Missing"}, 1, "jconfig: Missing: no such key or no value under it\n"},
           Case{{}, 2, nullptr},
           Case{{"get"}, 2, nullptr},
           Case{{"get", "A.v", "extra"}, 2, nullptr},
           Case{{"remove", "A.v"}, 2, nullptr},
       }) {
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // A failure prints nothing on standard output, so a script that captures it never takes an
    // error for a value.
    EXPECT_EQ(run.out, "");
    if (c.message) {
      EXPECT_EQ(run.err, c.message);
    } else {
      EXPECT_THAT(run.err, HasSubstr("usage: jconfig get KEY"));
    }
  }
}

// Each writer stores `count` numbers of its own.
void writeKeys(const char* writer, int count, int* failures) {
  for (int i = 0; i < count; ++i) {
    const std::string key = std::string("Writers.") + writer + ".Key" + std::to_string(i);
    // Failures are counted and not asserted: a forked child can hand its result to the parent only
    // through the exit code. Every writer gets a counter of its own, so no lock is needed.
    if (JIF_PutConfigNumber(key.c_str(), i) != 0) ++*failures;
  }
}

// Checks the number of entries first, 3 writers times 60 makes 180, and then each number by its
// key, so both lost and mixed-up writes are found.
void expectAllKeys(const std::vector<std::string>& writers, int count) {
  const Listing listing = keys("Writers");
  ASSERT_EQ(listing.result, 0);
  EXPECT_EQ(listing.entries.size(), writers.size() * count);
  for (const std::string& writer : writers) {
    for (int i = 0; i < count; ++i) {
      const std::string key = "Writers." + writer + ".Key" + std::to_string(i);
      int32_t number = -1;
      EXPECT_EQ(JIF_GetConfigNumber(key.c_str(), &number), 0) << key;
      EXPECT_EQ(number, i) << key;
    }
  }
}

TEST_F(ConfigTest, ConcurrentProcessesLoseNoWrite) {
  // The writers use separate keys in one file, so a process that read the store before another's
  // write and saved it afterwards would drop that write.
  const int count = 60;
  std::vector<std::string> writers{"P1", "P2", "P3"};
  std::vector<pid_t> children;
  for (const std::string& writer : writers) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      writeKeys(writer.c_str(), count, &failures);
      // Leaves the child at once. Returning would let it go on with the test and run TearDown,
      // which removes the folder the other writers are using.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  expectAllKeys(writers, count);
}

TEST_F(ConfigTest, ConcurrentThreadsLoseNoWrite) {
  const int count = 40;
  std::vector<std::string> writers{"T1", "T2", "T3"};
  // Has its full size before the first thread starts, since the threads hold pointers to its
  // elements and growing the vector would move them.
  std::vector<int> failures(writers.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < writers.size(); ++i) {
    threads.emplace_back(writeKeys, writers[i].c_str(), count, &failures[i]);
  }
  // All threads are joined before their counters are read, and before `writers`, whose characters
  // they use, goes away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(failures, ::testing::Each(0));
  expectAllKeys(writers, count);
}

}  // namespace
