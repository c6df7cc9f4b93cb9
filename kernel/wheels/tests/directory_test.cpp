/*
 * Tests name matching on plain strings and directory listing on a real folder. The fixture creates
 * a temporary tree, JtDirectory reads its entries one at a time, and JtDirectoryIter moves on to
 * entries whose kind is in a mask and whose name fits a pattern. An empty file name marks the end
 * of a listing, a null entry the end of an iteration. Listed names join folder and entry with a
 * backslash, while the files are created through slash paths.
 */
#include "jkwheels/directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "jkwheels/wildcard.h"

namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcard, MatchesPartsBetweenDots) {
  // Pattern and name are compared part by part between dots, without regard to case, and need the
  // same number of parts: *.dll takes a.dll but not a.b.dll. A lone * is the exception and takes
  // dotted names too. Within a part, * needs at least one character, so abc* refuses abc, and what
  // follows it is ignored, so a*z takes abc. A ? stands only for itself.
  const WildcardCase cases[] = {
      {"*", "anything.at.all", true},
      {"*", ".", true},
      {"*", "..", true},
      {"*.dll", "a.dll", true},
      {"*.dll", "A.DLL", true},
      {"*.DLL", "a.dll", true},
      {"*.dll", "a.b.dll", false},
      {"*.dll", ".dll", false},
      {"*.dll", "a.dll.bak", false},
      {"*.so", "libplug.so", true},
      {"*.*", "a.b", true},
      {"*.*", "ab", false},
      {"*.*", "a.b.c", false},
      {"abc*", "abcd", true},
      {"abc*", "abc", false},
      {"a*z", "abc", true},
      {"a?c", "abc", false},
      {"a?c", "a?c", true},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"abcd", "abc", false},
      {"", "", true},
      {"a.", "a.", true},
      {"a.", "a", false},
      // Splitting stops at the tenth dot: whatever follows it is not compared.
      {"0.1.2.3.4.5.6.7.8.9.x", "0.1.2.3.4.5.6.7.8.9.y", true},
      {"0.1.2.3.4.5.6.7.8.9", "0.1.2.3.4.5.6.7.8.9.y", true},
      {"0.1.2.3.4.5.6.7.8.9", "0.1.2.3.4.5.6.7.8.x.y", false},
      {"0.1.2.3.4.5.6.7.8", "0.1.2.3.4.5.6.7.8.9", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(JKwheels::wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(Wildcard, EntryNameFollowsTheLastSeparatorOfEitherKind) {
  EXPECT_STREQ(JKwheels::entryName("dir\\sub\\a.dll"), "a.dll");
  EXPECT_STREQ(JKwheels::entryName("/tmp/x\\a.dll"), "a.dll");
  EXPECT_STREQ(JKwheels::entryName("dir\\sub/a.dll"), "a.dll");
  EXPECT_STREQ(JKwheels::entryName("a.dll"), "a.dll");
  EXPECT_STREQ(JKwheels::entryName("dir\\"), "");
}

// A fresh folder holding two files, a subfolder and a hidden file; removed at the end.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jkwheels-dir-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so root_ must be set from it after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    writeFile("a.dll", "12345");
    writeFile("B.DLL", "");
    writeFile(".hidden.dll", "x");
    writeFile("notes.txt", "abc");
    ASSERT_EQ(mkdir((root_ + "/sub.dll").c_str(), 0700), 0);
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the entries must go before the root.
    for (const char* name : {"a.dll", "B.DLL", ".hidden.dll", "notes.txt"}) remove((root_ + "/" + name).c_str());
    rmdir((root_ + "/sub.dll").c_str());
    rmdir(root_.c_str());
  }

  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
  }

  std::string fullName(const std::string& name) const { return root_ + "\\" + name; }

  // Collects into a set because the order in which a folder's entries are read is not fixed.
  std::set<std::string> walk(const char* pattern, JtDirectory::fileTypeMask mask) {
    JtDirectory directory(String(root_.c_str()));
    std::set<std::string> names;
    for (JtDirectoryIter it(directory, String(pattern), mask); *it; ++it) names.insert(*it);
    return names;
  }

  std::string root_;
};

TEST_F(DirectoryTest, ListingGivesKindsSizesAndFullNames) {
  JtDirectory directory(String(root_.c_str()));
  std::vector<std::string> names;
  for (; directory.filename()[0]; directory.readNext()) {
    const std::string name = directory.filename();
    names.push_back(name);
    if (name == fullName("a.dll")) {
      // Kinds are bits: 1 for a file and 2 for a folder, so mask 3 asks for both. The hidden file
      // has kind 0 and therefore fits no mask.
      EXPECT_EQ(directory.fileType(), 1);
      EXPECT_EQ(directory.fileSize(), 5u);
      EXPECT_NE(directory.lastModifyTime().hi(), 0u);
    } else if (name == fullName("sub.dll")) {
      EXPECT_EQ(directory.fileType(), 2);
    } else if (name == fullName(".hidden.dll")) {
      EXPECT_EQ(directory.fileType(), 0);
    }
  }
  for (const char* name : {"a.dll", "B.DLL", ".hidden.dll", "notes.txt", "sub.dll"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), fullName(name)), names.end()) << name;
  }

  directory.reset();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(directory.filename(), names.front());
}

TEST_F(DirectoryTest, IteratorStopsOnWantedKindsAndMatchingNames) {
  EXPECT_EQ(walk("*.dll", 1), (std::set<std::string>{fullName("a.dll"), fullName("B.DLL")}));
  EXPECT_EQ(walk("*.dll", 2), (std::set<std::string>{fullName("sub.dll")}));
  EXPECT_EQ(walk("*.dll", 3), (std::set<std::string>{fullName("a.dll"), fullName("B.DLL"), fullName("sub.dll")}));
  // An empty pattern selects by kind alone.
  EXPECT_EQ(walk("", 1), (std::set<std::string>{fullName("a.dll"), fullName("B.DLL"), fullName("notes.txt")}));
  // Only the part of the pattern after its last separator counts, so this one selects like *.DLL.
  EXPECT_EQ(walk("elsewhere\\sub/*.DLL", 1), (std::set<std::string>{fullName("a.dll"), fullName("B.DLL")}));
  EXPECT_EQ(walk("NOTES.*", 3), (std::set<std::string>{fullName("notes.txt")}));
  EXPECT_TRUE(walk("*.exe", 3).empty());
  const std::set<std::string> all = walk("*", 3);
  EXPECT_EQ(all.count(fullName(".hidden.dll")), 0u);
  EXPECT_EQ(all.count(fullName("sub.dll")), 1u);
}

TEST_F(DirectoryTest, MissingDirectoryIsAtTheEndAtOnce) {
  JtDirectory directory(String((root_ + "/missing").c_str()));
  EXPECT_STREQ(directory.filename(), "");
  JtDirectoryIter it(directory, String("*"), 3);
  EXPECT_EQ(it.current(), nullptr);
  // match() also holds at the end, where there is no entry left to test.
  EXPECT_TRUE(it.match());
}

TEST(Directory, EmptyPathListsTheCurrentDirectory) {
  JtDirectory directory(String(""));
  std::set<std::string> names;
  for (JtDirectoryIter it(directory, String("*"), 2); *it; ++it) names.insert(*it);
  // An empty path is listed as a single dot, and the dot entries count as folders, not as hidden.
  EXPECT_EQ(names.count(".\\."), 1u);
  EXPECT_EQ(names.count(".\\.."), 1u);
}

}  // namespace
