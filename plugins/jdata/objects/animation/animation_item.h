// The tree row of an animation: its segments below it, and a context menu of the menu-item builders'
// entries, "Properties" and "Relocate", then "Play" and "Play Backwards" of the whole animation.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"
#include "jserver/animation.h"

namespace JEditor {

class AnimationItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit AnimationItem(const J::Concept& concept);
  explicit AnimationItem(const J::Object& object);
  ~AnimationItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool expandable() override;
  // One row per segment: the rows of segments that still exist stay as they are, the rest go, and the new
  // segments' rows follow in order.
  void populate() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 public slots:
  // The whole animation on what carries it, else on the textures of the shaders named like it.
  void onPlayAnim();
  void onPlayAnimBackwards();

 private:
  J::Animation animation();
  void play(bool backwards);
};

}  // namespace JEditor
