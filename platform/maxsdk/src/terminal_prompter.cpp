#include "maxsdk/terminal_prompter.h"

namespace MaxHost {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

TerminalPrompter::TerminalPrompter(FILE* input, FILE* output) : input_(input), output_(output) {}

std::optional<std::string> TerminalPrompter::ask(const char* question) {
  fputs(question, output_);
  fflush(output_);
  std::string line;
  for (int c = fgetc(input_); c != '\n'; c = fgetc(input_)) {
    if (c == EOF) {
      if (line.empty()) return std::nullopt;
      break;
    }
    line += static_cast<char>(c);
  }
  return line;
}

int TerminalPrompter::messageBox(const MessageBoxRequest& request) {
  if (barShown_) fputc('\n', output_);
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
      if (path->empty()) return std::nullopt;
      return path;
    }
  }
}

void TerminalPrompter::shellOpen(const std::string& path) {
  printf("shell open: %s\n", path.c_str());
  fflush(stdout);
}

void TerminalPrompter::progressStart(const std::string& title) {
  progressTitle_ = title;
  percent_ = 0;
  drawBar();
}

void TerminalPrompter::progressUpdate(int percent) {
  percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  drawBar();
}

void TerminalPrompter::progressEnd() {
  if (barShown_) fputc('\n', output_);
  barShown_ = false;
  fflush(output_);
}

void TerminalPrompter::drawBar() {
  const int filled = percent_ * kBarWidth / 100;
  fprintf(output_, "\r%s [%s%s] %3d%%", progressTitle_.c_str(), std::string(filled, '#').c_str(),
          std::string(kBarWidth - filled, '.').c_str(), percent_);
  fflush(output_);
  barShown_ = true;
}

}  // namespace MaxHost
