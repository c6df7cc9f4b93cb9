#include "common/properties_menu.h"

#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"

namespace JEditor {

Utils::Ref<RefHolder> propertiesMenu(JObjectHelper* helper, QMenu* menu) {
  if (!helper) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper->contextMenu(menu);
  // The test looks at the whole menu, so entries the caller put in beforehand also bring the
  // separator, not just those that contextMenu added.
  if (!menu->isEmpty()) menu->addSeparator();
  helper->addStandardMenuItems(menu, JObjectHelper::kProperties, 0);
  return holder;
}

}  // namespace JEditor
