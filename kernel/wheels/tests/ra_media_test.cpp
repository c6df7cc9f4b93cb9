/*
 * Drives RAMedia against a real file in a temporary folder made for each test. The fixture puts
 * its own logger in place of the error-class one, so a test can compare three results of a call:
 * the returned code, Utils::lastError and the logged database lines. SetUp therefore clears the
 * last error after the swap, and TearDown puts the earlier logger back before it deletes the file
 * and folder.
 */
#include "jkwheels/ra_media.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

// Records the lines of category "database" that reach the error class.
class DatabaseLines : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[1024];
    JIF_vsnprintf(text, sizeof text, format, args);
    const std::string line = text;
    const std::string::size_type at = line.find("|database|");
    // The marker is 10 characters long, so at + 10 starts the kept text right behind it. Lines
    // without the marker are dropped.
    if (at != std::string::npos) lines.push_back(line.substr(at + 10));
  }

  std::vector<std::string> lines;
};

class RAMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jkwheels-media-XXXXXX";
    // mkdtemp writes the final name over the six X characters in place, so it needs the string's
    // own buffer, and the path is read from pattern only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/volume.j";
    saved_ = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
    // A plain pointer is kept beside the Ref given to the log, so that lines() can read the
    // record; use it only before TearDown swaps the logger out.
    lines_ = new DatabaseLines;
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, Utils::Ref<Utils::Logger>(lines_));
    Utils::clearError();
  }
  void TearDown() override {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, saved_);
    remove(path_.c_str());
    // rmdir takes only an empty folder, so the file has to go first.
    rmdir(folder_.c_str());
  }

  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // test opens it.
  void writeFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string fileText() {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  String name() const { return String(path_.c_str()); }
  // The database lines logged so far, without the log's class and category prefix.
  std::vector<std::string> lines() const { return lines_->lines; }

  std::string folder_;
  std::string path_;
  Utils::Ref<Utils::Logger> saved_;
  DatabaseLines* lines_;
};

TEST_F(RAMediaTest, ReadsWritesSeeksAndSizes) {
  RAMedia media(name());
  EXPECT_FALSE(media.isOpen());
  EXPECT_EQ(media.size(), 0u);
  ASSERT_EQ(media.open(2, 0), 0u);
  EXPECT_TRUE(media.isOpen());

  unsigned int done = 99;
  ASSERT_EQ(media.write("0123456789", 10, done), 0u);
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(media.size(), 10u);
  char text[11] = {};
  // No seek comes between the ten-byte write and this read, yet the read is expected to begin at
  // byte 0.
  ASSERT_EQ(media.read(text, 4, done), 0u);
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(text, "0123");

  ASSERT_EQ(media.writeAt(6, "ab", 2, done), 0u);
  EXPECT_EQ(media.seek(3), 3u);
  // The explicit offset wins over the seek to 3: after "ab" replaced bytes 6 and 7, four bytes
  // from 5 are "5ab8".
  ASSERT_EQ(media.readAt(5, text, 4, done), 0u);
  EXPECT_EQ(std::string(text, 4), "5ab8");
  EXPECT_EQ(media.close(), 0u);
  EXPECT_FALSE(media.isOpen());
  EXPECT_EQ(media.close(), 0u);
  EXPECT_EQ(fileText(), "012345ab89");
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(Utils::lastError(), 0u);
}

TEST_F(RAMediaTest, OpenFlagsKeepOrEmptyTheFile) {
  writeFile("abcdef");
  RAMedia media(name());
  ASSERT_EQ(media.open(4, 0), 0u);
  EXPECT_EQ(media.size(), 6u);
  ASSERT_EQ(media.open(1, 0), 0u);  // reopening closes the old handle first
  unsigned int done = 0;
  EXPECT_EQ(media.write("x", 1, done), 0x80040003u);
  ASSERT_EQ(media.open(2, 0), 0u);
  EXPECT_EQ(media.size(), 0u);
  EXPECT_TRUE(media.exists());
}

TEST_F(RAMediaTest, ShortReadFailsAndLeavesDoneAlone) {
  writeFile("0123456789");
  RAMedia media(name());
  ASSERT_EQ(media.open(0, 0), 0u);
  unsigned int done = 77;
  char buffer[8];
  // Only 4 of the 10 bytes lie beyond offset 6, so a request for 8 fails as a whole instead of
  // returning a partial count.
  EXPECT_EQ(media.readAt(6, buffer, 8, done), 0x80040002u);
  EXPECT_EQ(done, 77u);
  EXPECT_EQ(Utils::lastError(), 0x80040002u);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], "Read " + path_ + ", of 8 bytes failed.");
}

TEST_F(RAMediaTest, FailuresLogTheirTextsAndRaiseTheirCodes) {
  RAMedia media(String((folder_ + "/missing/file").c_str()));
  EXPECT_FALSE(media.exists());
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(media.open(0, 0), 0x8004070Bu);
  EXPECT_FALSE(media.isOpen());
  EXPECT_EQ(Utils::lastError(), 0x8004070Bu);

  // A closed medium fails its transfers instead of touching a handle it does not have.
  unsigned int done = 5;
  char buffer[4] = {};
  EXPECT_EQ(media.write(buffer, 4, done), 0x80040003u);
  EXPECT_EQ(media.read(buffer, 4, done), 0x80040002u);
  EXPECT_EQ(media.seek(12), 0xFFFFFFFFu);
  EXPECT_EQ(media.readAt(12, buffer, 4, done), 0x80040002u);
  EXPECT_EQ(media.writeAt(12, buffer, 4, done), 0x80040003u);
  EXPECT_EQ(done, 5u);

  // readAt and writeAt return the read and write codes but log only the failed seek, which is why
  // the last three lines are equal.
  const std::string missing = folder_ + "/missing/file";
  const std::vector<std::string> expected = {
      "failed to open \"" + missing + "\", cannot find or access it",
      "Write to " + missing + ", of 4 bytes failed.",
      "Read " + missing + ", of 4 bytes failed.",
      "Seek in " + missing + ", to 12, failed",
      "Seek in " + missing + ", to 12, failed",
      "Seek in " + missing + ", to 12, failed",
  };
  EXPECT_EQ(lines(), expected);
}

TEST_F(RAMediaTest, DefaultMediaAreClosedAndTheBaseHasNoSize) {
  RAMedia media;
  EXPECT_FALSE(media.isOpen());
  EXPECT_STREQ(media.name(), "");
  media.setName(name());
  ASSERT_EQ(media.open(2, 0), 0u);

  RAMedia copy(media);
  EXPECT_EQ(copy.fileHandle(), media.fileHandle());
  EXPECT_STREQ(copy.name(), path_.c_str());
  // The copy shares the handle value; init resets the copy alone, and media still counts as open.
  copy.init();
  EXPECT_FALSE(copy.isOpen());
  EXPECT_TRUE(media.isOpen());

  Media& base = media;
  // The qualified call bypasses any override and reaches the base's own size, which answers
  // 0xFFFFFFFF where a closed RAMedia answers 0.
  EXPECT_EQ(base.Media::size(), 0xFFFFFFFFu);
}

}  // namespace
