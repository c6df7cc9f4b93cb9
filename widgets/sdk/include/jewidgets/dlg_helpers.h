// What every dialog of the plug-ins shares: its Help button and the F1 key open the dialog's page in the help
// manager, and a hidden default button keeps Return from pressing a visible one.
#pragma once

#include "jewidgets/export.h"

class QPushButton;
class QWidget;

namespace JEditor {

class JEWIDGETS_API DlgHelpers {
 public:
  // Binds the dialog to its help page (none when the file is null) and makes F1 in the dialog, and the
  // button when there is one, show the help of the focused widget.
  static void addHelp(QWidget* dialog, QPushButton* helpButton, const char* helpFile);
  // Unbinds the dialog from its page.
  static void removeHelp(QWidget* dialog);
  // Makes an invisible button of no size the dialog's default button.
  static void addDefaultSink(QWidget* dialog);
};

}  // namespace JEditor
