// The files of an export: copies keep the source's mode and refuse what is no file, read-only is the owner's
// write bit, the temporary output reaches the output only when committed, and an interrupt or termination
// request removes it and ends the process by that signal, the output staying as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "hostcommon/files.h"
#include "hostcommon/progress_bar.h"
#include "hostcommon/temporary_output.h"
#include "jkit_testing/temporary_folder.h"

namespace {

using HostCommon::FileKind;

// Gives each test a temporary folder of its own and small helpers to write, read and list files in
// it.
class HostFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string path(const std::string& name) const { return folder_.file(name); }
  static void write(const std::string& file, const std::string& bytes) { std::ofstream(file) << bytes; }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static mode_t mode(const std::string& file) {
    struct stat status;
    return stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  // The names in the folder, sorted.
  std::string listing() const {
    std::string names;
    // With -A, names that begin with a dot are listed too, so a leftover temporary file cannot
    // hide. Each newline becomes a space: a single file gives "out.j ".
    FILE* list = popen(("ls -A " + dir_).c_str(), "r");
    for (int c; (c = fgetc(list)) != EOF;) names += c == '\n' ? ' ' : static_cast<char>(c);
    pclose(list);
    return names;
  }

  JkitTesting::TemporaryFolder folder_;
  // Refers into folder_, so it must be declared after it.
  const std::string& dir_ = folder_.path();
};

TEST_F(HostFiles, ACopyKeepsTheModeAndRefusesWhatIsNoFile) {
  write(path("base"), "base bytes");
  ASSERT_EQ(chmod(path("base").c_str(), 0444), 0);
  // The old text is longer than the new and the old file is writable, so the checks below show
  // both that the target is cut to length and that its mode is replaced.
  write(path("out"), "older and longer text");
  EXPECT_TRUE(HostCommon::copyFile(path("base").c_str(), path("out").c_str(), false));
  EXPECT_EQ(read(path("out")), "base bytes");
  EXPECT_EQ(mode(path("out")), 0444u);
  EXPECT_FALSE(HostCommon::copyFile(path("base").c_str(), path("out").c_str(), true)) << "it exists";
  // A folder can be opened for reading, so it is the check for a regular file that refuses it.
  EXPECT_FALSE(HostCommon::copyFile(dir_.c_str(), path("copy").c_str(), false)) << "a folder";
  EXPECT_FALSE(HostCommon::copyFile(path("missing").c_str(), path("copy").c_str(), false));
  const std::string backslashed = dir_ + "\\base";
  EXPECT_TRUE(HostCommon::copyFile(backslashed.c_str(), path("copy").c_str(), false));
}

TEST_F(HostFiles, ReadOnlyIsTheOwnersWriteBit) {
  write(path("file"), "x");
  EXPECT_EQ(HostCommon::fileKind(path("file").c_str()), FileKind::File);
  EXPECT_EQ(HostCommon::fileKind(dir_.c_str()), FileKind::Folder);
  EXPECT_EQ(HostCommon::fileKind(path("missing").c_str()), FileKind::Missing);
  EXPECT_FALSE(HostCommon::isReadOnly(path("file").c_str()));
  EXPECT_TRUE(HostCommon::setReadOnly(path("file").c_str(), true));
  EXPECT_TRUE(HostCommon::isReadOnly(path("file").c_str()));
  // Assumes a umask that leaves reading to everyone, such as 022, under which the new file starts
  // as 0644.
  EXPECT_EQ(mode(path("file")), 0444u);
  EXPECT_TRUE(HostCommon::setReadOnly(path("file").c_str(), false));
  EXPECT_EQ(mode(path("file")), 0644u);
  EXPECT_FALSE(HostCommon::isReadOnly(path("missing").c_str()));
  EXPECT_FALSE(HostCommon::setReadOnly(path("missing").c_str(), true));
}

TEST_F(HostFiles, TheOutputChangesOnlyWhenTheTemporaryFileIsCommitted) {
  write(path("out.j"), "last good");
  {
    // The scope ends without a commit, so the destructor has to remove the temporary file.
    HostCommon::TemporaryOutput output;
    ASSERT_TRUE(output.create(path("out.j")));
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(output.path().rfind(path("out.j."), 0), 0u);
    write(output.path(), "half");
  }
  EXPECT_EQ(read(path("out.j")), "last good");
  EXPECT_EQ(listing(), "out.j ");
  HostCommon::TemporaryOutput output;
  ASSERT_TRUE(output.create(path("out.j")));
  write(output.path(), "new");
  EXPECT_TRUE(output.commit());
  EXPECT_EQ(read(path("out.j")), "new");
  EXPECT_EQ(listing(), "out.j ");
  // mkstemp cannot create a file in a folder that does not exist.
  EXPECT_FALSE(output.create(path("no folder/out.j")));
}

TEST_F(HostFiles, AnInterruptRemovesTheTemporaryFileAndEndsTheProcess) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    write(path("out.j"), "last good");
    // The signal has to end a process, so a child takes it while the test waits and looks at what
    // is left in the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostCommon::removeTemporaryOutputOnInterrupt();
      HostCommon::TemporaryOutput output;
      // The exit codes tell the failures apart in the message below: 3 when no temporary file
      // could be made, 4 when the child outlived the signal.
      if (!output.create(path("out.j"))) _exit(3);
      write(output.path(), "half");
      raise(signalNumber);
      // _exit runs no destructors, so ~TemporaryOutput cannot do the removal in the handler's
      // place.
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(read(path("out.j")), "last good");
    EXPECT_EQ(listing(), "out.j ");
  }
}

TEST(ProgressBar, DrawsInPlaceAndEndsItsLine) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  HostCommon::ProgressBar bar(stream);
  // No bar has been started, so this must write nothing; the expected text begins with the first
  // drawing.
  bar.end();
  bar.start("Exporting");
  bar.update(50);
  // 120 is taken as 100, which fills all 40 cells.
  bar.update(120);
  bar.end();
  // A memory stream's text and size are reliable only after a flush or close, so it is closed
  // before they are read. The buffer remains the caller's to free.
  fclose(stream);
  EXPECT_EQ(std::string(text, size), "\rExporting [........................................]   0%"
                                     "\rExporting [####################....................]  50%"
                                     "\rExporting [########################################] 100%\n");
  free(text);
}

}  // namespace
