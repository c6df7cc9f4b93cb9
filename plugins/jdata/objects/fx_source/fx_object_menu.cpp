/*
 * Fills the caller's menu: the helper's own entries come first, then the standard ones, parted by
 * a separator unless the menu is still empty. Without a helper the menu stays untouched.
 */
#include "fx_source/fx_object_menu.h"

#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"

namespace JEditor {

namespace {

constexpr unsigned int kFxObjectEntries =
    JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete | JObjectHelper::kCreate;

}  // namespace

Utils::Ref<RefHolder> fxObjectMenu(JObjectHelper* helper, QMenu* menu) {
  if (!helper) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper->contextMenu(menu);
  if (!menu->isEmpty()) menu->addSeparator();
  helper->addStandardMenuItems(menu, kFxObjectEntries, 0);
  return holder;
}

}  // namespace JEditor
