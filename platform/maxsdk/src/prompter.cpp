/*
 * Routes the host's message boxes, dialogs and file questions to one prompter, and translates
 * between these requests and lines of text. prompter() hands out the installed one or, with none
 * set, a silent one that reports on the console and answers by itself. The describe functions
 * write a request out; the parse functions read an answer and return nullopt for a line they do
 * not understand.
 */
#include "maxsdk/prompter.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

namespace MaxHost {
namespace {

// Not owned: whoever installs a prompter keeps it alive and sets null, or another one, before
// destroying it.
Prompter* installedPrompter = nullptr;

const char* controlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::CheckBox: return "check box";
    case ControlKind::StaticText: return "static text";
    case ControlKind::EditField: return "edit field";
    case ControlKind::PushButton: return "push button";
    case ControlKind::DefaultPushButton: return "default push button";
  }
  return "control";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The text's lines, each indented.
std::string indented(const std::string& text) {
  std::string result = "  ";
  for (char c : text) {
    result += c;
    if (c == '\n') result += "  ";
  }
  return result + "\n";
}

// The word at the start of the line and the rest after one blank.
std::string firstWord(const std::string& line, std::string& rest) {
  // "set 12 two words" splits into "set" and "12 two words"; without a blank the whole line is the
  // word. `rest` is written before `line` is cut, so the two must not be the same string.
  const size_t blank = line.find(' ');
  rest = blank == std::string::npos ? "" : line.substr(blank + 1);
  return line.substr(0, blank);
}

std::optional<int> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = strtol(text.c_str(), &end, 10);
  // Text after the digits, as in "12a", is refused; empty text was turned away above because
  // strtol would stop at its end at once and give 0.
  if (*end) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

Prompter::~Prompter() = default;

Prompter& prompter() {
  static SilentPrompter silent;
  return installedPrompter ? *installedPrompter : silent;
}

void setPrompter(Prompter* installed) { installedPrompter = installed; }

const char* buttonName(int button) {
  switch (button) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

std::string describeMessageBox(const MessageBoxRequest& request) {
  std::string text = "box " + quoted(request.caption);
  std::string notes = request.icon.empty() ? "" : request.icon + " icon";
  if (request.taskModal) notes += notes.empty() ? "task-modal" : ", task-modal";
  if (!notes.empty()) text += " (" + notes + ")";
  text += "\n" + indented(request.text) + "  buttons:";
  // The default button stands in brackets, as in " [OK] Cancel".
  for (int button : request.buttons) {
    text += button == request.defaultButton ? std::string(" [") + buttonName(button) + "]"
                                            : std::string(" ") + buttonName(button);
  }
  return text + "\n";
}

std::string describeDialog(const HWND__& dialog) {
  std::string text = "dialog " + quoted(dialog.text) + "\n";
  for (const auto& control : dialog.controls) {
    text += "  ";
    if (control->id >= 0) text += std::to_string(control->id) + " ";
    text += controlKindName(control->controlKind);
    if (control->controlKind == ControlKind::CheckBox) text += control->checked ? " [x]" : " [ ]";
    text += " " + quoted(control->text) + "\n";
  }
  return text;
}

std::string describeOpenFile(const OpenFileRequest& request) {
  std::string text = "open file " + quoted(request.title) + "\n  filters:";
  for (size_t i = 0; i < request.filters.size(); ++i) {
    const std::string filter = request.filters[i].description + " | " + request.filters[i].pattern;
    text += static_cast<int>(i) == request.selectedFilter ? " [" + filter + "]" : " " + filter;
    if (i + 1 < request.filters.size()) text += ",";
  }
  return text + "\n  file name: " + request.initialName + "\n";
}

// Accepts only a button that this box shows, in upper or lower case.
std::optional<int> parseButton(const std::string& line, const MessageBoxRequest& request) {
  for (int button : request.buttons) {
    if (strcasecmp(line.c_str(), buttonName(button)) == 0) return button;
  }
  return std::nullopt;
}

// `close` stands alone and `click` takes just a control number, while `set` keeps the whole
// remainder as text, blanks included: "set 5 two words" sets control 5 to "two words", and "set 5"
// gives it an empty text.
std::optional<DialogAction> parseDialogAction(const std::string& line) {
  std::string rest;
  const std::string word = firstWord(line, rest);
  DialogAction action;
  if (word == "close" && rest.empty()) {
    action.kind = DialogAction::Kind::Close;
    return action;
  }
  std::string text;
  const std::optional<int> control = parseNumber(firstWord(rest, text));
  if (!control) return std::nullopt;
  action.control = *control;
  if (word == "click" && text.empty()) {
    action.kind = DialogAction::Kind::Click;
    return action;
  }
  if (word == "set") {
    action.kind = DialogAction::Kind::Set;
    action.text = text;
    return action;
  }
  return std::nullopt;
}

// An empty string means cancel and nullopt a line not understood, whereas openFile returns nullopt
// for a cancelled dialog; a caller has to translate between them.
std::optional<std::string> parseOpenFileAnswer(const std::string& line) {
  std::string rest;
  const std::string word = firstWord(line, rest);
  if (word == "cancel" && rest.empty()) return std::string();
  if (word == "file" && !rest.empty()) return rest;
  return std::nullopt;
}

int SilentPrompter::messageBox(const MessageBoxRequest& request) {
  fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  // The default button lets the run go on with nobody there to answer.
  return request.defaultButton;
}

void SilentPrompter::dialogOpened(const HWND__& dialog) {
  fprintf(stderr, "%s: the dialog takes its default button\n", dialog.text.c_str());
}

DialogAction SilentPrompter::dialogAction(const HWND__&) { return DialogAction(); }

std::optional<std::string> SilentPrompter::openFile(const OpenFileRequest& request) {
  fprintf(stderr, "%s: the open-file dialog is cancelled\n", request.title.c_str());
  return std::nullopt;
}

void SilentPrompter::shellOpen(const std::string& path) {
  // Goes to standard output, unlike the notices above on stderr, and is flushed so that it shows
  // at once even through a pipe.
  printf("shell open: %s\n", path.c_str());
  fflush(stdout);
}

void SilentPrompter::progressStart(const std::string&) {}
void SilentPrompter::progressUpdate(int) {}
void SilentPrompter::progressEnd() {}

}  // namespace MaxHost
