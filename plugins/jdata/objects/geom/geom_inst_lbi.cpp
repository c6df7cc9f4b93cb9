/*
 * Builds a list row that keeps its instance's handle beside the text, with an icon only when one
 * is given.
 */
#include "geom/geom_inst_lbi.h"

#include <QtGui/QPixmap>

namespace JEditor {

GeomInstLBI::GeomInstLBI(QListWidget* list, const QPixmap* icon, const QString& text, const J::Object& instance)
    : QListWidgetItem(text, list), instance_(instance) {
  if (icon) setIcon(QIcon(*icon));
}

GeomInstLBI::~GeomInstLBI() = default;

}  // namespace JEditor
