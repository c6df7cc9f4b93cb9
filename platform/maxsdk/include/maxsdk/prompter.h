// The one place where the host meets its user: message boxes, the plug-in's dialogs, the open-file dialog,
// opening a document and the progress bar all go through the current prompter. The host program installs
// one: scripted (answers from a file, with a transcript), on a terminal (it asks), or silent (it answers
// every question with its default).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/window.h"

namespace MaxHost {

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  // IDOK, IDCANCEL, IDYES, ... in the order shown.
  std::vector<int> buttons;
  int defaultButton = IDOK;
  // "error", "question", "exclamation", "information" or empty.
  std::string icon;
  bool taskModal = false;
};

struct Filter {
  std::string description;
  std::string pattern;
};

struct OpenFileRequest {
  std::string title;
  std::vector<Filter> filters;
  // Counted from 0.
  int selectedFilter = 0;
  std::string initialName;
  bool fileMustExist = false;
};

// One action of the user in a dialog.
struct DialogAction {
  enum class Kind {
    Click,  // a button or check box: `control`
    Set,    // the text of an edit field: `control`, `text`
    Close,  // the window's close box
    Default // no choice: the default push button, then the close box
  };
  Kind kind = Kind::Default;
  int control = 0;
  std::string text;
};

class MAXSDK_API Prompter {
 public:
  virtual ~Prompter();
  // The button pressed, one of the request's.
  virtual int messageBox(const MessageBoxRequest& request) = 0;
  // Called when the dialog opens (after its procedure set it up): the prompter may show it.
  virtual void dialogOpened(const HWND__& dialog) = 0;
  // The user's next action in the open dialog.
  virtual DialogAction dialogAction(const HWND__& dialog) = 0;
  // The chosen path, or nothing when cancelled.
  virtual std::optional<std::string> openFile(const OpenFileRequest& request) = 0;
  virtual void shellOpen(const std::string& path) = 0;
  virtual void progressStart(const std::string& title) = 0;
  virtual void progressUpdate(int percent) = 0;
  virtual void progressEnd() = 0;
  // Called each time the plug-in polls the cancel request: true when the user asks to cancel now.
  virtual bool cancelPolled() { return false; }
};

// The prompter that the dialog calls use: the one installed, else a silent one. The host owns what it
// installs; null restores the silent one.
MAXSDK_API Prompter& prompter();
MAXSDK_API void setPrompter(Prompter* installed);

// The answers with no user: boxes give their default button and write caption and text to the error stream,
// dialogs get their default push button, the open-file dialog is cancelled.
class MAXSDK_API SilentPrompter : public Prompter {
 public:
  int messageBox(const MessageBoxRequest& request) override;
  void dialogOpened(const HWND__& dialog) override;
  DialogAction dialogAction(const HWND__& dialog) override;
  std::optional<std::string> openFile(const OpenFileRequest& request) override;
  void shellOpen(const std::string& path) override;
  void progressStart(const std::string& title) override;
  void progressUpdate(int percent) override;
  void progressEnd() override;
};

// How boxes, dialogs and the open-file dialog are shown to a reader, and the names of the buttons.
MAXSDK_API std::string describeMessageBox(const MessageBoxRequest& request);
MAXSDK_API std::string describeDialog(const HWND__& dialog);
MAXSDK_API std::string describeOpenFile(const OpenFileRequest& request);
MAXSDK_API const char* buttonName(int button);

// The answer syntax shared by scripts and the terminal, one answer a line:
//   a box:              the button's name (OK, Cancel, Yes, No, Abort, Retry, Ignore), in any case
//   a dialog:           "click ID", "set ID TEXT" (the rest of the line), "close"
//   the open-file dialog: "file PATH" (the rest of the line) or "cancel"
//   a cancel request:   "cancel at N": the N-th poll of the cancel request from then on finds the user
//                       cancelling (scripts only)
// Each parser gives nothing for a line that is no such answer.
MAXSDK_API std::optional<int> parseButton(const std::string& line, const MessageBoxRequest& request);
MAXSDK_API std::optional<DialogAction> parseDialogAction(const std::string& line);
// The path, or an empty path for "cancel".
MAXSDK_API std::optional<std::string> parseOpenFileAnswer(const std::string& line);

}  // namespace MaxHost
