// The library's 16 x 16 images, drawn on first use: the class combo's properties and new-object buttons, the
// window icon of the new-object dialogs, and the properties buttons of the pages that list objects.
#pragma once

#include <QtGui/QPixmap>

#include "jejwidgets/export.h"

namespace JEditor {

// A sheet with lines of text.
JEJWIDGETS_API QPixmap propertiesIcon();
// A plus sign on a sheet.
JEJWIDGETS_API QPixmap newObjectIcon();
// A cube seen from a corner.
JEJWIDGETS_API QPixmap newObjectDialogIcon();

}  // namespace JEditor
