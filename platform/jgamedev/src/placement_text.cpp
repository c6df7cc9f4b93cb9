/*
 * Turns placement text into instances and problems in one pass over its statement lines. Each line
 * is checked for form first and then for a repeated name, and ends up either as an instance or as
 * a problem. Types and groups are taken as plain names and not looked up here.
 */
#include "placement_text.h"

#include <algorithm>
#include <set>

#include "jgamedev/tool_interfaces.h"

namespace GameDev {

namespace {

using Listener = J::PlacementReaderListenerEd;

bool wellFormed(const StatementLine& line) {
  const std::vector<std::string>& words = line.words;
  // The keyword and three names make four words; a quoted empty name would still count as a word,
  // so emptiness is tested apart.
  return !line.brokenQuote && words.size() == 4 && words[0] == "instance" &&
         std::none_of(words.begin() + 1, words.end(), [](const std::string& word) { return word.empty(); });
}

}  // namespace

PlacementText readPlacementText(std::string_view text) {
  PlacementText result;
  std::set<std::string> names;
  for (const StatementLine& line : statementLines(text, Listener::kParseError, result.problems)) {
    if (!wellFormed(line)) {
      // A malformed line does not claim its name, so a later correct line may still use it.
      result.problems.push_back({Listener::kParseError, "expected: instance NAME TYPE GROUP", line.number});
    } else if (!names.insert(line.words[1]).second) {
      result.problems.push_back(
          {Listener::kDataError, "instance '" + line.words[1] + "' is placed twice", line.number});
    } else {
      result.instances.push_back({line.words[1], line.words[2], line.words[3], line.number});
    }
  }
  // Splitting the lines adds problems to the same list as the checks above, so the two sets must
  // be merged by line. A stable sort keeps the order found within one line.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
  return result;
}

}  // namespace GameDev
