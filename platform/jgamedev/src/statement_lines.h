// The statements of the line-based game texts: each line split into words, with "//" comments to the end of
// the line and "/* ... */" comments that may span lines taken out. A word is a run of non-blank characters
// or a double-quoted text without quotes inside it. Lines may end with CR LF, and a byte-order mark at the
// start of the text is passed over, as Windows editors write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GameDev {

// A line the reader could not take: its error kind, a message and the line number (counted from 1).
struct TextProblem {
  int kind;
  std::string message;
  unsigned int line;
};

struct StatementLine {
  unsigned int number;
  std::vector<std::string> words;
  // A quote opened on the line and not closed: its words are not to be trusted.
  bool brokenQuote;
};

// The lines that hold words. A "*/" outside a comment, or a "/*" never closed, is reported with
// `unmatchedCommentKind`; the line of a stray "*/" is dropped.
std::vector<StatementLine> statementLines(std::string_view text, int unmatchedCommentKind,
                                          std::vector<TextProblem>& problems);

// The word as a statement line reads it back: quoted when it is empty or would not read as one plain word.
std::string quotedWord(const std::string& word);

}  // namespace GameDev
