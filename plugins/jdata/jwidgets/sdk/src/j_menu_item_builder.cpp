/*
 * Provides the public entry points for adding menu items. Each forwards its arguments unchanged to
 * a matching create function and hands back the holder that function returns. The two builder
 * kinds report different type keys, which keeps them apart.
 */
#include "jejwidgets/j_menu_item_builder.h"

#include "jemanager/service_keys.h"

namespace JEditor {

JMenuItemBuilder::JMenuItemBuilder() = default;
JMenuItemBuilder::~JMenuItemBuilder() = default;
QString JMenuItemBuilder::type() { return QString::fromUtf8(TypeKey::kMenuItem); }
Utils::Ref<RefHolder> JMenuItemBuilder::menuItems(const J::Object& object, QMenu* menu) {
  return createMenuItems(object, menu);
}

ControllerMenuItemBuilder::ControllerMenuItemBuilder() = default;
ControllerMenuItemBuilder::~ControllerMenuItemBuilder() = default;
QString ControllerMenuItemBuilder::type() { return QString::fromUtf8(TypeKey::kControllerMenuItem); }
// The controller builder has three entries, for a component, for an object and for a pick; the
// first two also take the picked instance.
Utils::Ref<RefHolder> ControllerMenuItemBuilder::componentMenuItems(const J::Instance& picked,
                                                                    Com::Unknown* component, QMenu* menu) {
  return createComponentMenuItems(picked, component, menu);
}
Utils::Ref<RefHolder> ControllerMenuItemBuilder::objectMenuItems(const J::Instance& picked,
                                                                 const J::Object& object, QMenu* menu) {
  return createObjectMenuItems(picked, object, menu);
}
Utils::Ref<RefHolder> ControllerMenuItemBuilder::pickMenuItems(const J::RayInfo& pick, QMenu* menu) {
  return createPickMenuItems(pick, menu);
}

}  // namespace JEditor
