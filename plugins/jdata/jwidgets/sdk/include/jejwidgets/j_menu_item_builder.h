// The menu-item builders: other plug-ins add entries to the context menu of an engine object's tree item
// ("vesk/core/jdata/jmenuitem") and to the controller's context menu over the 3-D screen
// ("vesk/core/controller/menuitem"). Each gives a holder that keeps what its entries act on alive while the
// menu shows; null when it added nothing.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jemanager/builder.h"
#include "jemanager/ref_holder.h"
#include "jserver/instance.h"
#include "jserver/object.h"

class QMenu;

namespace Com {
class Unknown;
}  // namespace Com

namespace J {
struct RayInfo;
}  // namespace J

namespace JEditor {

class JEJWIDGETS_API JMenuItemBuilder : public Builder {
 public:
  JMenuItemBuilder();
  ~JMenuItemBuilder() override;

  // "vesk/core/jdata/jmenuitem".
  QString type() override;
  virtual Utils::Ref<RefHolder> createMenuItems(const J::Object& object, QMenu* menu) = 0;
  // The same; forwards to createMenuItems unless overridden. The scene-data tool calls this one.
  virtual Utils::Ref<RefHolder> menuItems(const J::Object& object, QMenu* menu);
};

// The controller calls objectMenuItems when the marker under the cursor gave an engine object, else
// componentMenuItems for a component's marker, else pickMenuItems; the picked instance comes first and may be
// ignored.
class JEJWIDGETS_API ControllerMenuItemBuilder : public Builder {
 public:
  ControllerMenuItemBuilder();
  ~ControllerMenuItemBuilder() override;

  // "vesk/core/controller/menuitem".
  QString type() override;
  virtual Utils::Ref<RefHolder> createComponentMenuItems(const J::Instance& picked, Com::Unknown* component,
                                                         QMenu* menu) = 0;
  virtual Utils::Ref<RefHolder> createObjectMenuItems(const J::Instance& picked, const J::Object& object,
                                                      QMenu* menu) = 0;
  virtual Utils::Ref<RefHolder> createPickMenuItems(const J::RayInfo& pick, QMenu* menu) = 0;
  // The same three; each forwards to its create... operation unless overridden. The controller calls these.
  virtual Utils::Ref<RefHolder> componentMenuItems(const J::Instance& picked, Com::Unknown* component,
                                                   QMenu* menu);
  virtual Utils::Ref<RefHolder> objectMenuItems(const J::Instance& picked, const J::Object& object, QMenu* menu);
  virtual Utils::Ref<RefHolder> pickMenuItems(const J::RayInfo& pick, QMenu* menu);
};

}  // namespace JEditor
