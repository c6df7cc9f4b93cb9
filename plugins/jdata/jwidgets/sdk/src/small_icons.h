// The library's 16 x 16 images, drawn on first use: the class combo's properties and new-object buttons and
// the window icon of the new-object dialogs.
#pragma once

#include <QtGui/QPixmap>

namespace JEditor {

// A sheet with lines of text.
QPixmap propertiesIcon();
// A plus sign on a sheet.
QPixmap newObjectIcon();
// A cube seen from a corner.
QPixmap newObjectDialogIcon();

}  // namespace JEditor
