// One row of the level-of-detail page's list: a level's geometry shown by its class icon and its name.
#pragma once

#include <QtWidgets/QListWidgetItem>

#include "jserver/object.h"

class QPixmap;

namespace JEditor {

class LodLBI : public QListWidgetItem {
 public:
  // Appends itself to the list.
  LodLBI(const J::Object& geom, QListWidget* list, const QPixmap* icon, const QString& text);
  ~LodLBI() override;

  const J::Object& geom() const { return geom_; }

 private:
  J::Object geom_;
};

}  // namespace JEditor
