/*
 * Walks up the parent chain, starting above the object itself, to the nearest QDialog; null if
 * there is none.
 */
#include "jejwidgets/dialog_parent.h"

#include <QtWidgets/QWidget>

namespace JEditor {

QWidget* dialogParent(QObject* object) {
  for (QObject* ancestor = object ? object->parent() : nullptr; ancestor; ancestor = ancestor->parent()) {
    if (ancestor->inherits("QDialog")) return static_cast<QWidget*>(ancestor);
  }
  return nullptr;
}

}  // namespace JEditor
