// The properties of a file that has no others than its name and whether it is read-only: a small modal dialog
// for the file handlers of such files.
#pragma once

#include "jewidgets/export.h"

class QWidget;

namespace JEditor {

class JEWIDGETS_API SimpleFileProps {
 public:
  // Shows the file's name and a "Read Only" box, checked unless bit 0 of `writable` is set, which the user may
  // change when bit 0 of `canChangeReadOnly` is set and the dialog is not read-only. The dialog always runs
  // modally. 1 when the box ends unchecked, 0 when checked, however the dialog was closed.
  static unsigned int showProperties(bool readOnlyDialog, const char* fileName, unsigned int canChangeReadOnly,
                                     unsigned int writable, QWidget* parent, const char* name, bool modal);
};

}  // namespace JEditor
