// One row of the geometry instances page: an instance shown by its class icon and its name.
#pragma once

#include <QtWidgets/QListWidgetItem>

#include "jserver/object.h"

class QPixmap;

namespace JEditor {

class GeomInstLBI : public QListWidgetItem {
 public:
  // Appends itself to the list.
  GeomInstLBI(QListWidget* list, const QPixmap* icon, const QString& text, const J::Object& instance);
  ~GeomInstLBI() override;

  const J::Object& instance() const { return instance_; }

 private:
  J::Object instance_;
};

}  // namespace JEditor
