/*
 * Builds the icon with non-throwing new, so a failed allocation gives null.
 */
#include "common/class_icon.h"

#include <QtGui/QPixmap>

#include <new>

namespace JEditor {

const QPixmap* ClassIcon::pixmap() {
  if (!pixmap_) pixmap_ = new (std::nothrow) QPixmap(xpm_);
  return pixmap_;
}

}  // namespace JEditor
