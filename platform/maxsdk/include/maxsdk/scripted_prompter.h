// The prompter of tests and scripted runs: it takes its answers from a list, one a line (the syntax of
// maxsdk/prompter.h; blank lines and lines starting with "#" are skipped), and writes every box, dialog,
// open-file dialog, opened document and progress step with the answer it gave to a transcript. When the
// answers run out, or one does not fit the question, it answers as the silent prompter does and says so.
#pragma once

#include <stdio.h>

#include <optional>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/prompter.h"

namespace MaxHost {

class MAXSDK_API ScriptedPrompter : public Prompter {
 public:
  // The transcript stream is the caller's.
  ScriptedPrompter(std::vector<std::string> answers, FILE* transcript);
  // The answers of a file; nothing, with the reason in `error`, when it cannot be read.
  static std::optional<std::vector<std::string>> readAnswers(const std::string& path, std::string& error);

  int messageBox(const MessageBoxRequest& request) override;
  void dialogOpened(const HWND__& dialog) override;
  DialogAction dialogAction(const HWND__& dialog) override;
  std::optional<std::string> openFile(const OpenFileRequest& request) override;
  void shellOpen(const std::string& path) override;
  void progressStart(const std::string& title) override;
  void progressUpdate(int percent) override;
  void progressEnd() override;
  bool cancelPolled() override;

  // The answers not used yet.
  size_t remaining() const { return answers_.size() - next_; }

 private:
  // The next answer, written to the transcript; nothing when they ran out.
  std::optional<std::string> nextAnswer();
  void write(const std::string& text);

  std::vector<std::string> answers_;
  size_t next_ = 0;
  FILE* transcript_;
  int lastPercent_ = -1;
  // The polls of the cancel request since the last answer was used.
  int polls_ = 0;
};

}  // namespace MaxHost
