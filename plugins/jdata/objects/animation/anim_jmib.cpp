/*
 * Passes the tree's object to addObjectAnimMenu, which chooses the entries by class and returns
 * the holder of their context.
 */
#include "animation/anim_jmib.h"

#include "animation/anim_menus.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

AnimJMIB::AnimJMIB() { registerWithEditor(this); }
AnimJMIB::~AnimJMIB() = default;

QString AnimJMIB::name() { return QStringLiteral("vesk/core/jdata/anim"); }

Utils::Ref<RefHolder> AnimJMIB::createMenuItems(const J::Object& object, QMenu* menu) {
  return addObjectAnimMenu(object, menu);
}

}  // namespace JEditor
