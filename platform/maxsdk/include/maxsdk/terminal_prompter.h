// The prompter of a run at a terminal: it shows each box, dialog and open-file dialog on the terminal's
// output, reads the user's answers (the syntax of maxsdk/prompter.h) from its input, asking again until an
// answer fits, and draws the progress bar. At the end of the input it answers as the silent prompter does.
#pragma once

#include <stdio.h>

#include <optional>
#include <string>

#include "hostcommon/progress_bar.h"
#include "maxsdk/export.h"
#include "maxsdk/prompter.h"

namespace MaxHost {

class MAXSDK_API TerminalPrompter : public Prompter {
 public:
  // The streams are the caller's.
  TerminalPrompter(FILE* input, FILE* output);

  int messageBox(const MessageBoxRequest& request) override;
  void dialogOpened(const HWND__& dialog) override;
  DialogAction dialogAction(const HWND__& dialog) override;
  std::optional<std::string> openFile(const OpenFileRequest& request) override;
  void shellOpen(const std::string& path) override;
  void progressStart(const std::string& title) override;
  void progressUpdate(int percent) override;
  void progressEnd() override;

 private:
  // Shows the question and reads one line; nothing at the end of the input.
  std::optional<std::string> ask(const char* question);

  FILE* input_;
  FILE* output_;
  HostCommon::ProgressBar bar_;
};

}  // namespace MaxHost
