/*
 * Puts the host's prompts to a person at a terminal: each prompt is described on the output, then
 * ask reads a line and the shared parsers interpret it. An answer that does not parse brings the
 * question again, while the end of the input settles for the default or a cancel, so the loops
 * cannot spin on a closed input. Progress goes to the bar, which shares the output with the
 * prompts.
 */
#include "maxsdk/terminal_prompter.h"

namespace MaxHost {

TerminalPrompter::TerminalPrompter(FILE* input, FILE* output) : input_(input), output_(output), bar_(output) {}

// Gives the line without its newline. An empty line is an answer, unlike the end of the input,
// which gives nothing.
std::optional<std::string> TerminalPrompter::ask(const char* question) {
  fputs(question, output_);
  fflush(output_);
  std::string line;
  for (int c = fgetc(input_); c != '\n'; c = fgetc(input_)) {
    if (c == EOF) {
      // A last line without a newline still counts: "ok" at the end of the input is returned, and
      // the next call gives nothing.
      if (line.empty()) return std::nullopt;
      break;
    }
    line += static_cast<char>(c);
  }
  return line;
}

int TerminalPrompter::messageBox(const MessageBoxRequest& request) {
  // The newline keeps the message off the line of a progress bar still on display.
  if (bar_.shown()) fputc('\n', output_);
  fputs(describeMessageBox(request).c_str(), output_);
  for (;;) {
    const std::optional<std::string> answer = ask("button (empty for the one in brackets): ");
    if (!answer) return request.defaultButton;
    if (answer->empty()) return request.defaultButton;
    if (const std::optional<int> button = parseButton(*answer, request)) return *button;
  }
}

void TerminalPrompter::dialogOpened(const HWND__&) {}

DialogAction TerminalPrompter::dialogAction(const HWND__& dialog) {
  for (;;) {
    // The dialog is described again on every round, so it stands right above the question after a
    // rejected answer.
    fputs(describeDialog(dialog).c_str(), output_);
    const std::optional<std::string> answer = ask("action (click ID, set ID TEXT, close): ");
    if (!answer) return DialogAction();
    if (const std::optional<DialogAction> action = parseDialogAction(*answer)) return *action;
  }
}

std::optional<std::string> TerminalPrompter::openFile(const OpenFileRequest& request) {
  fputs(describeOpenFile(request).c_str(), output_);
  for (;;) {
    const std::optional<std::string> answer = ask("file PATH or cancel: ");
    if (!answer) return std::nullopt;
    if (const std::optional<std::string> path = parseOpenFileAnswer(*answer)) {
      // An empty path is how the parser reports a cancel, so it ends the loop rather than asking
      // again.
      if (path->empty()) return std::nullopt;
      return path;
    }
  }
}

void TerminalPrompter::shellOpen(const std::string& path) {
  printf("shell open: %s\n", path.c_str());
  fflush(stdout);
}

void TerminalPrompter::progressStart(const std::string& title) { bar_.start(title); }

void TerminalPrompter::progressUpdate(int percent) { bar_.update(percent); }

void TerminalPrompter::progressEnd() { bar_.end(); }

}  // namespace MaxHost
