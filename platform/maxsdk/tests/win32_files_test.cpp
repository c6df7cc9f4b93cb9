// File copy and the read-only attribute as the plug-in sees them, by the owner's write bit (the tests may run
// as root, who can write anyway), and the UTF-8 to UTF-16 conversion of property names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "maxsdk/file_attributes.h"
#include "maxsdk/unicode.h"

namespace {

// Runs the Win32-style file calls on real files in a temporary folder that is made for each test
// and removed after it. A test writes a file with a chosen mode, makes the call, then checks bytes
// and permission bits through the standard library and POSIX, independently of the code under
// test. The Unicode test needs no folder and stands outside the fixture.
class Files : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/maxsdk-files-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0); }
  std::string path(const char* name) { return dir_ + "/" + name; }
  void write(const std::string& file, const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the text is written before the
    // mode can turn read-only.
    std::ofstream(file, std::ios::binary) << text;
    // chmod sets the exact mode, whatever the umask gave the new file.
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
  }
  static std::string read(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
  }
  static mode_t mode(const std::string& file) {
    struct stat status;
    // The mask drops the file type bits and keeps the permissions; 0 stands for a file that can't
    // be read by stat.
    return stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  std::string dir_;
};

TEST_F(Files, ReadOnlyIsNoOwnerWriteBitAndClearingAddsIt) {
  write(path("a.j"), "base", 0444);
  EXPECT_EQ(GetFileAttributesA(path("a.j").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributesA(path("a.j").c_str(), FILE_ATTRIBUTE_NORMAL));
  // Clearing adds just the owner's bit: 0444 becomes 0644, not 0666.
  EXPECT_EQ(mode(path("a.j")), 0644u);
  EXPECT_EQ(GetFileAttributesA(path("a.j").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributesA(path("a.j").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(mode(path("a.j")), 0444u);
  EXPECT_EQ(GetFileAttributesA(dir_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(SetFileAttributesA(path("missing").c_str(), 0));
}

TEST_F(Files, CopyKeepsBytesAndModeAndTakesEitherSeparator) {
  // The explicit length 3 keeps the zero byte and the "b" after it.
  write(path("base.j"), std::string("a\0b", 3), 0440);
  // Longer than the source, so a copy that failed to truncate would leave a tail behind.
  write(path("out.j"), "an older and longer output", 0644);
  ASSERT_TRUE(CopyFileA(path("base.j").c_str(), (dir_ + "\\out.j").c_str(), FALSE));
  EXPECT_EQ(read(path("out.j")), std::string("a\0b", 3));
  EXPECT_EQ(mode(path("out.j")), 0440u);
  EXPECT_FALSE(CopyFileA(path("base.j").c_str(), path("out.j").c_str(), TRUE)) << "it exists";
  EXPECT_FALSE(CopyFileA(path("missing").c_str(), path("new.j").c_str(), FALSE));
  EXPECT_FALSE(CopyFileA(dir_.c_str(), path("new.j").c_str(), FALSE)) << "a folder is no file";
  // Neither failed copy may leave an empty target.
  EXPECT_EQ(access(path("new.j").c_str(), F_OK), -1);
}

TEST(Unicode, Utf8BecomesUtf16) {
  WCHAR wide[8];
  // Five units: one for J, one for U+00E9, a surrogate pair for U+1F600 and the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "J\xC3\xA9\xF0\x9F\x98\x80", -1, wide, 8), 5);
  EXPECT_EQ(wide[0], u'J');
  EXPECT_EQ(wide[1], u'\u00E9');
  EXPECT_EQ(wide[2], 0xD83D);
  EXPECT_EQ(wide[3], 0xDE00);
  EXPECT_EQ(wide[4], 0);
  // With no buffer and size 0 the call returns the size needed, 3 letters plus the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0) << "no room for the terminator";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", -1, wide, 8), 0) << "cut in a sequence";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 8), 0);
}

}  // namespace
