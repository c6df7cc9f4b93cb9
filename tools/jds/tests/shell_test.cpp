// The parts of the shell that need no volume: the access words, the line reader and the result listener.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "jds/line_reader.h"
#include "jds/result_listener.h"
#include "jds/shell.h"

namespace {

TEST(AccessWordTest, EachWordGivesItsAccessInAnyCase) {
  struct Case {
    const char* word;
    unsigned int access;
    bool mayCreate;
  };
  const Case cases[] = {
      {"r", 1, false},      {"READONLY", 1, false},        {"ReadOnly", 1, false}, {"rw", 2, false},
      {"readWrite", 2, false}, {"RWC", 3, false},          {"readwritecreate", 3, false},
      {"newfile", 3, true}, {"NewFile", 3, true},
  };
  for (const Case& c : cases) {
    const AccessWord* word = findAccessWord(c.word);
    ASSERT_NE(word, nullptr) << c.word;
    EXPECT_EQ(word->access, c.access) << c.word;
    EXPECT_EQ(word->mayCreate, c.mayCreate) << c.word;
  }
  // The empty word, a prefix of a known word and a known word with a letter added must all be
  // refused, so matching is on the whole word.
  for (const char* notAWord : {"", "read", "rwcx", "db.j", "new"}) EXPECT_EQ(findAccessWord(notAWord), nullptr);
}

// The lines the reader gives for an input, each with whether the input ended on it.
std::vector<std::pair<std::string, bool>> readLines(const std::string& input, LineReader& reader) {
  // The stream reads the string's own bytes without the closing null, and mode "r" means nothing
  // is written through the cast pointer.
  FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  std::vector<std::pair<std::string, bool>> lines;
  // The line on which the input ends is kept too: "help\nlist\n" gives a third, empty line marked
  // true, while input without a last line feed ends on its last text.
  for (bool ended = false; !ended;) {
    Utils::String line;
    ended = reader.read(stream, line);
    lines.emplace_back(std::string(line), ended);
  }
  fclose(stream);
  return lines;
}

TEST(LineReaderTest, CommentsAreDroppedAndABlockCommentJoinsItsLines) {
  using Lines = std::vector<std::pair<std::string, bool>>;
  // Blanks on both sides of a dropped comment stay, hence the two in "show  root table". A star
  // and a slash with a blank between them do not close a comment, and one that is never closed
  // swallows everything up to the end of the input.
  const std::pair<std::string, Lines> cases[] = {
      {"help\nlist\n", {{"help", false}, {"list", false}, {"", true}}},
      {"show /* a comment\nthat goes on */ root table\n", {{"show  root table", false}, {"", true}}},
      {"// only a comment\nhelp\n", {{"", false}, {"help", false}, {"", true}}},
      {"help // the rest\nlist", {{"help ", false}, {"list", true}}},
      {"# hash\n", {{"# hash", false}, {"", true}}},
      {"a/b /c\n", {{"a/b /c", false}, {"", true}}},
      {"a/\n", {{"a/", false}, {"", true}}},
      {"a/", {{"a/", true}}},
      {"x /** stars ***/y\n", {{"x y", false}, {"", true}}},
      {"x /* * / */y\n", {{"x y", false}, {"", true}}},
      {"last without a line feed", {{"last without a line feed", true}}},
      {"open /* and never closed\nhelp\n", {{"open ", true}}},
      {"", {{"", true}}},
  };
  for (const auto& c : cases) {
    // A new reader for each case keeps the comment left open by one input from swallowing the
    // next.
    LineReader reader;
    EXPECT_EQ(readLines(c.first, reader), c.second) << c.first;
  }
}

TEST(LineReaderTest, AnOpenBlockCommentGoesOnInTheNextInput) {
  LineReader reader;
  readLines("script /* to be closed\n", reader);
  EXPECT_TRUE(reader.inBlockComment());
  // Both blanks after the closing mark are kept; only the text up to the mark belongs to the
  // comment.
  const std::vector<std::pair<std::string, bool>> expected{{"  help", false}, {"", true}};
  EXPECT_EQ(readLines("closed */  help\n", reader), expected);
  EXPECT_FALSE(reader.inBlockComment());
}

// An input that gives one line a read, as a terminal does, and raises the flag as it gives the second.
struct InterruptedInput {
  std::vector<std::string> lines;
  size_t next = 0;
  volatile sig_atomic_t* flag = nullptr;

  static ssize_t read(void* cookie, char* buffer, size_t size) {
    auto* input = static_cast<InterruptedInput*>(cookie);
    // A count of zero tells the stream that the input has ended.
    if (input->next == input->lines.size()) return 0;
    // Index 1 is the second line, so the reader already holds the first line, with its comment
    // open, when the flag goes up.
    if (input->next == 1) *input->flag = 1;
    const std::string& line = input->lines[input->next++];
    // The line counts as given even when it is cut to size, so lines used here must fit the
    // stream's buffer.
    const size_t count = std::min(size, line.size());
    std::memcpy(buffer, line.data(), count);
    return static_cast<ssize_t>(count);
  }
};

TEST(LineReaderTest, TheFlagRaisedBeforeALineArrivesForgetsWhatWasReadOfTheLogicalLine) {
  volatile sig_atomic_t flag = 0;
  InterruptedInput source{{"show /* an open comment\n", "help\n"}, 0, &flag};
  cookie_io_functions_t functions = {};
  functions.read = InterruptedInput::read;
  std::FILE* input = fopencookie(&source, "r", functions);
  ASSERT_NE(input, nullptr);
  LineReader reader;
  Utils::String line;
  // One read takes in both lines. Had the first not been forgotten, "help" would still lie inside
  // the comment; the reader also lowers the flag again, as checked below.
  EXPECT_FALSE(reader.read(input, line, &flag));
  EXPECT_EQ(std::string(line), "help");
  EXPECT_FALSE(reader.inBlockComment());
  EXPECT_EQ(flag, 0);
  std::fclose(input);
}

std::string printedFor(unsigned int code) {
  ::testing::internal::CaptureStdout();
  JDSResultListener listener;
  listener.errorRaised(code);
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(ResultListenerTest, ACodePrintsAsASignedNumberAndImportFailuresPrintNothing) {
  // As a signed 32-bit number, 0x80000001 is 2147483649 - 4294967296 = -2147483647.
  EXPECT_EQ(printedFor(0x80000001u), "Error -2147483647\n");
  EXPECT_EQ(printedFor(0x80040600u), "Error -2147219968\n");
  EXPECT_EQ(printedFor(0x80040605u), "Error -2147219963\n");
  EXPECT_EQ(printedFor(0x00000005u), "Error 5\n");
  // The four silent codes are bounded by 0x80040600 and 0x80040605 above, which do print.
  for (unsigned int code = 0x80040601u; code <= 0x80040604u; ++code) EXPECT_EQ(printedFor(code), "") << code;
}

TEST(ResultListenerTest, OutOfMemoryEndsTheProcessWithItsMessage) {
  char path[] = "/tmp/jds-listener-XXXXXX";
  const int file = mkstemp(path);
  // Only the name is needed, as the child process opens the file again by path.
  ASSERT_GE(file, 0);
  close(file);
  // The statement runs in a child process, so redirecting stdout there leaves the test's own
  // alone. The last argument is matched against stderr, where the empty pattern accepts anything;
  // the message on stdout is therefore read back from the file. An abort would end the child by a
  // signal and fail the exit check.
  EXPECT_EXIT(
      {
        if (!freopen(path, "w", stdout)) std::abort();
        JDSResultListener listener;
        listener.errorRaised(0x80000002u);
      },
      ::testing::ExitedWithCode(255), "");
  std::ifstream printed(path);
  std::ostringstream text;
  text << printed.rdbuf();
  EXPECT_EQ(text.str(), "Fatal Error: out of memory\n");
  unlink(path);
}

}  // namespace
