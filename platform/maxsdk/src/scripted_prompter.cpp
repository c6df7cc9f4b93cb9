/*
 * Answers the host's prompts from a prepared list and writes each prompt and answer to a
 * transcript. Prompts take their answers in order through nextAnswer, which moves next_ on; an
 * exhausted list or an answer that does not parse falls back to the default or to a cancel. Cancel
 * polls look at the answer in front without taking it until its count is reached, so the list must
 * follow the order in which the prompts come.
 */
#include "maxsdk/scripted_prompter.h"

#include <errno.h>
#include <string.h>

#include <fstream>

namespace MaxHost {

ScriptedPrompter::ScriptedPrompter(std::vector<std::string> answers, FILE* transcript)
    : answers_(std::move(answers)), transcript_(transcript) {}

std::optional<std::vector<std::string>> ScriptedPrompter::readAnswers(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read the answers file '" + path + "': " + strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> answers;
  for (std::string line; std::getline(file, line);) {
    // The carriage return goes first, so that a blank line of a file with CRLF endings still
    // counts as empty below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    answers.push_back(line);
  }
  return answers;
}

void ScriptedPrompter::write(const std::string& text) {
  fputs(text.c_str(), transcript_);
  // Flushing after each write keeps the transcript complete up to the last prompt even if the
  // process dies later.
  fflush(transcript_);
}

std::optional<std::string> ScriptedPrompter::nextAnswer() {
  if (next_ == answers_.size()) {
    write("> (no answer left: the default)\n");
    return std::nullopt;
  }
  // The polls counted so far belong to the answer that was in front, so taking an answer starts
  // the count afresh.
  polls_ = 0;
  const std::string& answer = answers_[next_++];
  write("> " + answer + "\n");
  return answer;
}

int ScriptedPrompter::messageBox(const MessageBoxRequest& request) {
  write(describeMessageBox(request));
  const std::optional<std::string> answer = nextAnswer();
  if (!answer) return request.defaultButton;
  if (const std::optional<int> button = parseButton(*answer, request)) return *button;
  write("  (no such button: the default)\n");
  return request.defaultButton;
}

void ScriptedPrompter::dialogOpened(const HWND__& dialog) { write(describeDialog(dialog)); }

DialogAction ScriptedPrompter::dialogAction(const HWND__&) {
  const std::optional<std::string> answer = nextAnswer();
  if (!answer) return DialogAction();
  if (const std::optional<DialogAction> action = parseDialogAction(*answer)) return *action;
  write("  (no dialog action: the default)\n");
  return DialogAction();
}

std::optional<std::string> ScriptedPrompter::openFile(const OpenFileRequest& request) {
  write(describeOpenFile(request));
  const std::optional<std::string> answer = nextAnswer();
  if (!answer) return std::nullopt;
  const std::optional<std::string> path = parseOpenFileAnswer(*answer);
  if (!path) write("  (no open-file answer: cancelled)\n");
  // An answer that parses to an empty path is a cancel, the same to the caller as no answer.
  if (!path || path->empty()) return std::nullopt;
  return path;
}

void ScriptedPrompter::shellOpen(const std::string& path) { write("shell open: " + path + "\n"); }

void ScriptedPrompter::progressStart(const std::string& title) {
  // No percentage equals -1, so the first update is written even when it is 0; later repeats of
  // the same value are dropped.
  lastPercent_ = -1;
  write("progress " + std::string("\"") + title + "\"\n");
}

void ScriptedPrompter::progressUpdate(int percent) {
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  write("progress " + std::to_string(percent) + "%\n");
}

void ScriptedPrompter::progressEnd() { write("progress end\n"); }

// With "cancel at 3" in front, the first two polls return false and the third returns true and
// takes the answer. Any other answer stays in place for the next prompt.
bool ScriptedPrompter::cancelPolled() {
  if (next_ == answers_.size()) return false;
  int at = 0;
  char rest = 0;
  // The trailing %c catches text after the number: "cancel at 3x" converts two items and is not a
  // cancel answer.
  if (sscanf(answers_[next_].c_str(), "cancel at %d%c", &at, &rest) != 1) return false;
  if (++polls_ < at) return false;
  write("cancel request\n");
  nextAnswer();
  return true;
}

}  // namespace MaxHost
