// The editor's built-in icon image: the main window's icon and the picture of the about box.
#pragma once

#include <QtGui/QPixmap>

namespace JEditor {

QPixmap editorIconImage();

}  // namespace JEditor
