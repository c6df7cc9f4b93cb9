/*
 * Runs the plug-in's modal dialogs and message boxes without a window system, with the host's
 * prompter acting as the user. DialogBoxParamA builds a window tree from a template, sends
 * WM_INITDIALOG, then turns the prompter's actions into messages until the procedure calls
 * EndDialog. The item calls read and change the same tree, so the procedure and the prompter see
 * each other's changes. Running dialogs form a stack whose top is the active window.
 */
#include "maxsdk/dialogs.h"

#include <string.h>

#include <algorithm>

#include <vector>

#include "maxsdk/prompter.h"
#include "maxsdk/window.h"

namespace {

// The dialogs running, innermost last.
std::vector<HWND__*>& runningDialogs() {
  static std::vector<HWND__*> dialogs;
  return dialogs;
}

std::unique_ptr<HWND__> makeDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure) {
  auto dialog = std::make_unique<HWND__>(HWND__::Kind::Dialog);
  dialog->text = dialogTemplate.caption;
  dialog->parent = owner;
  // Only the address is kept, so the template must outlive the dialog.
  dialog->dialogTemplate = &dialogTemplate;
  dialog->procedure = procedure;
  for (int i = 0; i < dialogTemplate.controlCount; ++i) {
    const ControlTemplate& controlTemplate = dialogTemplate.controls[i];
    auto control = std::make_unique<HWND__>(HWND__::Kind::Control);
    control->id = controlTemplate.id;
    control->controlKind = controlTemplate.kind;
    control->text = controlTemplate.text;
    control->parent = dialog.get();
    dialog->controls.push_back(std::move(control));
  }
  return dialog;
}

int defaultPushButton(HWND__& dialog) {
  for (const auto& control : dialog.controls) {
    if (control->controlKind == ControlKind::DefaultPushButton) return control->id;
  }
  // Without a default push button, IDOK is sent even if no control has that id.
  return IDOK;
}

void command(HWND__& dialog, int id) {
  HWND__* control = dialog.control(id);
  // The box is toggled before the message goes out, so a procedure that asks for its state while
  // handling the click sees the new one. An id without a control is still sent, with a null
  // control handle.
  if (control && control->controlKind == ControlKind::CheckBox) control->checked = !control->checked;
  dialog.procedure(&dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void close(HWND__& dialog) { dialog.procedure(&dialog, WM_CLOSE, 0, 0); }

// Runs the user's actions until the procedure ends the dialog. With no choice left, the default push button
// is pressed, then the close box; a dialog that stays open after both is given up with -1.
void runActions(HWND__& dialog) {
  MaxHost::Prompter& prompter = MaxHost::prompter();
  prompter.dialogOpened(dialog);
  // Counts the Default actions over the dialog's whole run; clicks in between do not reset it.
  int defaultSteps = 0;
  while (!dialog.ended) {
    const MaxHost::DialogAction action = prompter.dialogAction(dialog);
    switch (action.kind) {
      case MaxHost::DialogAction::Kind::Click:
        command(dialog, action.control);
        break;
      case MaxHost::DialogAction::Kind::Set:
        // The text changes without a message to the procedure, which finds it when it next reads
        // the control. An unknown id is ignored.
        if (HWND__* control = dialog.control(action.control)) control->text = action.text;
        break;
      case MaxHost::DialogAction::Kind::Close:
        close(dialog);
        break;
      case MaxHost::DialogAction::Kind::Default:
        if (defaultSteps == 0) command(dialog, defaultPushButton(dialog));
        else if (defaultSteps == 1) close(dialog);
        else {
          dialog.ended = true;
          dialog.result = -1;
        }
        ++defaultSteps;
        break;
    }
  }
}

}  // namespace

// Searches direct children only; the first in creation order wins when ids repeat.
HWND__* HWND__::control(int controlId) {
  for (const auto& child : controls) {
    if (child->id == controlId) return child.get();
  }
  return nullptr;
}

namespace MaxHost {

HWND mainWindow() {
  static HWND__ window(HWND__::Kind::Main);
  window.text = "jmaxhost";
  return &window;
}

}  // namespace MaxHost

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  const DialogTemplate* dialogTemplate = findDialogTemplate(instance, name);
  if (!dialogTemplate || !procedure) return -1;
  std::unique_ptr<HWND__> dialog = makeDialog(*dialogTemplate, owner, procedure);
  // Pushed before WM_INITDIALOG so that GetActiveWindow already answers this dialog there. A
  // dialog opened by the procedure is pushed and popped within that call, so the pop below removes
  // this one.
  runningDialogs().push_back(dialog.get());
  procedure(dialog.get(), WM_INITDIALOG, 0, param);
  // A procedure may end the dialog while initialising it; the prompter is then never asked.
  if (!dialog->ended) runActions(*dialog);
  runningDialogs().pop_back();
  // The window and its controls are destroyed on return, so the procedure must not keep their
  // handles.
  return dialog->result;
}

// Only marks the end: the window stays valid while the procedure finishes, and runActions stops
// once it has returned.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!dialog || dialog->kind != HWND__::Kind::Dialog) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) { return dialog ? dialog->control(id) : nullptr; }

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND__* control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  control->text = text ? text : "";
  return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND__* control = GetDlgItem(dialog, id);
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!control) return 0;
  // Leaves room for the terminator; the size check above keeps size - 1 from going negative.
  // "abcdef" with size 4 copies "abc" and returns 3.
  const size_t length = std::min(control->text.size(), static_cast<size_t>(size - 1));
  memcpy(buffer, control->text.data(), length);
  buffer[length] = 0;
  return static_cast<UINT>(length);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM) {
  HWND__* control = GetDlgItem(dialog, id);
  if (!control || control->controlKind != ControlKind::CheckBox) return 0;
  if (message == BM_GETCHECK) return control->checked ? BST_CHECKED : BST_UNCHECKED;
  // Sets the state without notifying the procedure; a value other than BST_CHECKED clears it.
  if (message == BM_SETCHECK) control->checked = wParam == BST_CHECKED;
  return 0;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

HWND GetActiveWindow() {
  return runningDialogs().empty() ? MaxHost::mainWindow() : runningDialogs().back();
}

namespace {

// The order matters: MessageBoxA uses the default-button bits as an index into this list.
std::vector<int> buttonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {};
  }
}

const char* iconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONINFORMATION: return "information";
    default: return "";
  }
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  MaxHost::MessageBoxRequest request;
  request.buttons = buttonsOf(type);
  // MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0123: three buttons, index 1, so IDNO is
  // the default. An unknown button set, or an index past the last button, returns 0 without asking
  // the user.
  const size_t defaultIndex = (type >> 8) & 0xF;
  if (request.buttons.empty() || defaultIndex >= request.buttons.size()) return 0;
  request.caption = caption ? caption : "Error";
  request.text = text ? text : "";
  request.defaultButton = request.buttons[defaultIndex];
  request.icon = iconOf(type);
  request.taskModal = (type & MB_TASKMODAL) != 0;
  return MaxHost::prompter().messageBox(request);
}
