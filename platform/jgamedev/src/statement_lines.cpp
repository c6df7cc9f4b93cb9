/*
 * Cuts a text into lines and the lines into words, carrying an open block comment from one line to
 * the next. Words are copied out of the text, so the result does not depend on its lifetime.
 * Quoting a word for output follows the same rules as splitting, and the two have to change
 * together.
 */
#include "statement_lines.h"

namespace GameDev {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// `at` may not lie past the end, or compare throws; a single character left at the end simply
// compares unequal.
bool startsWith(std::string_view text, size_t at, const char* marker) {
  return text.compare(at, 2, marker) == 0;
}

// Splits the text into lines and words; the state of a block comment runs across lines.
class Splitter {
 public:
  Splitter(std::string_view text, int unmatchedCommentKind, std::vector<TextProblem>& problems)
      : text_(text), kind_(unmatchedCommentKind), problems_(problems) {}

  std::vector<StatementLine> lines() {
    std::vector<StatementLine> found;
    unsigned int number = 1;
    size_t start = 0;
    // `<=` lets a last line without a newline through; start then becomes size + 1 and ends the
    // loop.
    while (start <= text_.size()) {
      size_t end = text_.find('\n', start);
      if (end == std::string_view::npos) end = text_.size();
      StatementLine line{number, {}, false};
      if (split(text_.substr(start, end - start), line) && !line.words.empty()) found.push_back(std::move(line));
      start = end + 1;
      ++number;
    }
    // Known only at the end of the text but reported for the opening line, so problems can arrive
    // out of line order.
    if (inComment_) problems_.push_back({kind_, "comment opened with /* is not closed", commentLine_});
    return found;
  }

 private:
  // False when the line is to be dropped.
  bool split(std::string_view line, StatementLine& out) {
    size_t at = 0;
    while (at < line.size()) {
      if (inComment_) {
        const size_t close = line.find("*/", at);
        if (close == std::string_view::npos) return true;
        inComment_ = false;
        at = close + 2;
      } else if (isBlank(line[at])) {
        ++at;
      } else if (startsWith(line, at, "//")) {
        return true;
      } else if (startsWith(line, at, "/*")) {
        inComment_ = true;
        commentLine_ = out.number;
        at += 2;
      } else if (startsWith(line, at, "*/")) {
        problems_.push_back({kind_, "*/ without a comment opened before it", out.number});
        return false;
      } else if (line[at] == '"') {
        // Comment marks between the quotes are plain text, and "" gives an empty word.
        const size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) {
          out.brokenQuote = true;
          return true;
        }
        out.words.emplace_back(line.substr(at + 1, close - at - 1));
        at = close + 1;
      } else {
        at = plainWord(line, at, out);
      }
    }
    return true;
  }

  // A word ends at a blank or where a comment begins.
  static size_t plainWord(std::string_view line, size_t at, StatementLine& out) {
    // The caller has ruled out a blank or comment mark at `at`, so the word has at least one
    // character. A quote further in is an ordinary character.
    size_t end = at;
    while (end < line.size() && !isBlank(line[end]) && !startsWith(line, end, "//") &&
           !startsWith(line, end, "/*") && !startsWith(line, end, "*/")) {
      ++end;
    }
    out.words.emplace_back(line.substr(at, end - at));
    return end;
  }

  std::string_view text_;
  int kind_;
  std::vector<TextProblem>& problems_;
  bool inComment_ = false;
  unsigned int commentLine_ = 0;
};

}  // namespace

std::vector<StatementLine> statementLines(std::string_view text, int unmatchedCommentKind,
                                          std::vector<TextProblem>& problems) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return Splitter(text, unmatchedCommentKind, problems).lines();
}

std::string quotedWord(const std::string& word) {
  // "a/b" stays as it is, while "a b" and "a//b" need quotes to remain one word.
  bool plain = !word.empty() && word[0] != '"';
  for (size_t i = 0; plain && i < word.size(); ++i) {
    plain = !isBlank(word[i]) && word[i] != '\n' && !startsWith(word, i, "//") && !startsWith(word, i, "/*") &&
            !startsWith(word, i, "*/");
  }
  return plain ? word : "\"" + word + "\"";
}

}  // namespace GameDev
