// The 3-D screen's animation entries ("vesk/core/jdata/anim" among the controller's menu-item builders): for
// the object under the cursor as in the tree; for a pick, the texture animation of the shader hit, the
// animated hierarchy of the instance's group and the animation of a cluster instance hit; for a component
// with the animated-component face, its group's hierarchy and each of its cluster instances.
#pragma once

#include "jejwidgets/j_menu_item_builder.h"

namespace JEditor {

class AnimCMIB : public ControllerMenuItemBuilder {
 public:
  // Registers the builder.
  AnimCMIB();
  ~AnimCMIB() override;

  QString name() override;
  Utils::Ref<RefHolder> createComponentMenuItems(const J::Instance& picked, Com::Unknown* component,
                                                 QMenu* menu) override;
  Utils::Ref<RefHolder> createObjectMenuItems(const J::Instance& picked, const J::Object& object,
                                              QMenu* menu) override;
  Utils::Ref<RefHolder> createPickMenuItems(const J::RayInfo& pick, QMenu* menu) override;
};

}  // namespace JEditor
