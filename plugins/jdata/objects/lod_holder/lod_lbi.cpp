/*
 * Pairs a list row with its geometry, so the page can open what is selected.
 */
#include "lod_holder/lod_lbi.h"

#include <QtGui/QPixmap>

namespace JEditor {

LodLBI::LodLBI(const J::Object& geom, QListWidget* list, const QPixmap* icon, const QString& text)
    : QListWidgetItem(text, list), geom_(geom) {
  if (icon) setIcon(QIcon(*icon));
}

LodLBI::~LodLBI() = default;

}  // namespace JEditor
