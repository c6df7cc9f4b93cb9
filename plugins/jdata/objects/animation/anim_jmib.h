// The tree's animation entries ("vesk/core/jdata/anim" among the menu-item builders): the context menu of a
// group row plays the animated hierarchy it belongs to, that of a cluster instance row its animation.
#pragma once

#include "jejwidgets/j_menu_item_builder.h"

namespace JEditor {

class AnimJMIB : public JMenuItemBuilder {
 public:
  // Registers the builder.
  AnimJMIB();
  ~AnimJMIB() override;

  QString name() override;
  Utils::Ref<RefHolder> createMenuItems(const J::Object& object, QMenu* menu) override;
};

}  // namespace JEditor
