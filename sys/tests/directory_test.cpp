/*
 * Exercises directory listing, creation and deletion against real temporary folders. A listing
 * works as a cursor: opening it already loads the first entry, reading moves to the next, and an
 * empty name marks the end, so a caller uses the current entry before reading on and closes the
 * listing last. Folders can also be reached through a root prefix, whose root is shared state that
 * has to be reset after use.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <map>
#include <string>

#include "jsys/directory.h"
#include "jsys/root_dir.h"
#include "temp_dir.h"

namespace {

void touch(const std::string& path, const char* content = "") {
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs(content, file);
  fclose(file);
}

// Opening has to give 0 even for a folder that yields nothing: tests pass paths that climb above
// the root and expect an empty map, not an error.
std::map<std::string, int> list(const char* path) {
  std::map<std::string, int> entries;
  JIF_Directory listing;
  EXPECT_EQ(JIF_DirectoryOpen(path, &listing), 0);
  for (; listing.name[0]; JIF_DirectoryRead(&listing)) entries[listing.name] = listing.kind;
  EXPECT_EQ(JIF_DirectoryClose(&listing), 0);
  EXPECT_EQ(listing.findHandle, nullptr);
  EXPECT_EQ(listing.findData, nullptr);
  return entries;
}

class DirectoryListing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
    touch(dir_.file("plain.txt"), "hello");
    touch(dir_.file(".hidden"));
    // A named pipe is neither a regular file nor a directory; it is expected to be listed with the
    // same kind as a dot file.
    ASSERT_EQ(mkfifo(dir_.file("pipe").c_str(), 0600), 0);
  }
  TempDir dir_;
};

TEST_F(DirectoryListing, GivesKindsAndComposedNames) {
  const std::string base = dir_.path();
  const std::map<std::string, int> expected = {
      {base + "\\.", JIF_EntryDirectory},         {base + "\\..", JIF_EntryDirectory},
      {base + "\\sub", JIF_EntryDirectory},       {base + "\\plain.txt", JIF_EntryFile},
      {base + "\\.hidden", JIF_EntryHiddenOrSystem}, {base + "\\pipe", JIF_EntryHiddenOrSystem},
  };
  EXPECT_EQ(list(base.c_str()), expected);
}

TEST_F(DirectoryListing, TrailingSeparatorIsNotDoubled) {
  for (const std::string& path : {dir_.path() + "\\", dir_.path() + "/"}) {
    const auto entries = list(path.c_str());
    EXPECT_EQ(entries.count(path + "plain.txt"), 1u) << path;
  }
}

TEST_F(DirectoryListing, GivesSizeAndTimesOfTheEntry) {
  JIF_Directory listing;
  JIF_DirectoryOpen(dir_.path().c_str(), &listing);
  while (listing.name[0] && std::string(listing.name).find("plain.txt") == std::string::npos) {
    JIF_DirectoryRead(&listing);
  }
  ASSERT_NE(listing.name[0], '\0');
  EXPECT_EQ(listing.size, 5u);
  // The two 32-bit halves form one count of 100 ns ticks since 1601. Multiplying by 1e-7 gives
  // seconds, and 11644473600 s is the distance from 1601 to 1970.
  const uint64_t written = (uint64_t{listing.lastWriteTime.high} << 32) | listing.lastWriteTime.low;
  const double secondsSince1970 = written * 1e-7 - 11644473600.0;
  EXPECT_NEAR(secondsSince1970, static_cast<double>(time(nullptr)), 120.0);
  EXPECT_NE(listing.creationTime.high, 0u);
  EXPECT_EQ(listing.path, dir_.path().c_str());
  JIF_DirectoryClose(&listing);
}

TEST(Directory, MissingDirectoryGivesAnEmptyListingForever) {
  JIF_Directory listing;
  EXPECT_EQ(JIF_DirectoryOpen("/nonexistent/folder/of/the/kit", &listing), 0);
  EXPECT_EQ(listing.findHandle, nullptr);
  EXPECT_STREQ(listing.name, "");
  EXPECT_EQ(JIF_DirectoryRead(&listing), 0);
  EXPECT_EQ(JIF_DirectoryRead(&listing), 0);
  EXPECT_STREQ(listing.name, "");
  EXPECT_EQ(JIF_DirectoryClose(&listing), 0);
}

TEST(Directory, RootPrefixListsUnderTheRootAndNeverAbove) {
  TempDir dir;
  touch(dir.file("inside"));
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  JIF_SetRootDir((dir.path() + "\\").c_str());
  EXPECT_EQ(list("$ROOT$").count("$ROOT$\\inside"), 1u);
  // Going into sub and back out ends at the root itself, which is allowed. The composed names keep
  // the path as given, dots included.
  EXPECT_EQ(list("$ROOT$sub\\..\\.").count("$ROOT$sub\\..\\.\\inside"), 1u);
  EXPECT_TRUE(list("$ROOT$..").empty());
  EXPECT_TRUE(list("$ROOT$sub\\..\\..").empty());
  JIF_SetRootDir(nullptr);
}

TEST(Directory, CreateAndDeleteResults) {
  TempDir dir;
  const std::string folder = dir.file("made");
  EXPECT_EQ(JIF_DirectoryCreate(folder.c_str()), 0);
  EXPECT_EQ(JIF_DirectoryCreate(folder.c_str()), 1);
  touch(dir.file("file"));
  EXPECT_EQ(JIF_DirectoryCreate(dir.file("file").c_str()), -1);
  // A missing parent gives the negated errno, unlike the plain -1 for a name taken by a file and
  // the 1 for a folder already there.
  EXPECT_EQ(JIF_DirectoryCreate(dir.file("no\\such\\parent").c_str()), -ENOENT);
  touch(folder + "/content");
  EXPECT_EQ(JIF_DirectoryDelete(folder.c_str()), -1);
  unlink((folder + "/content").c_str());
  EXPECT_EQ(JIF_DirectoryDelete((dir.path() + "\\made").c_str()), 0);
  EXPECT_EQ(JIF_DirectoryDelete(folder.c_str()), -1);
}

}  // namespace
