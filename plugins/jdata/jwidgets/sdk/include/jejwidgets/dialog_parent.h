// How a widget finds the dialog it lies in, for example to open its own dialogs over it and modal like it.
#pragma once

#include "jejwidgets/export.h"

class QObject;
class QWidget;

namespace JEditor {

// The nearest ancestor of the object, not the object itself, that is a dialog; null when there is none.
JEJWIDGETS_API QWidget* dialogParent(QObject* object);

}  // namespace JEditor
