// The tree row of a clip: View for images and text (the modal viewers) or Play for audio,
// Relocate, Delete (refused while a texture or a sound uses the clip, confirmed otherwise) and Reimport, which
// replaces the clip's bytes with a file's and keeps its name and users. Delete and Reimport are disabled in a
// read-only file.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"

namespace J {
class Clip;
}

namespace JEditor {

class ClipItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit ClipItem(const J::Concept& concept);
  explicit ClipItem(const J::Object& object);
  ~ClipItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 public slots:
  void onView();
  void onPlay();
  void onDestroy();
  void onReImport();

 private:
  J::Clip clip();
};

}  // namespace JEditor
