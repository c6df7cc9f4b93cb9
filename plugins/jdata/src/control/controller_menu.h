// The controller's menu over the 3-D screen, for what the pick at the cursor met: "Properties", "Mark" or
// "Unmark" and "Set Active" for the picked object; a "Create " entry for each object-item builder that creates
// at a pick point and each child-item builder that accepts the object's class; then the entries of the
// controller's menu-item builders in name order, for the object when a marker under the cursor stands for
// one, else for the pick.
#pragma once

#include "jemanager/ref_holder.h"
#include "jserver/camera_layer.h"
#include "jserver/group.h"

class QMenu;

namespace JEditor {

class Controller;

struct MenuPick {
  J::RayInfo ray;
  // The object the marker under the cursor stands for, or the instance hit; empty for none.
  J::Object object;
  // The group of the view's camera, which new objects are made at.
  J::Group cameraGroup;
};

// The object a pick stands for: the registered marker's visualisee, else the instance hit.
J::Object pickedObject(const J::RayInfo& ray);
// Fills the menu; the holder keeps what its entries act on while the menu is open.
Utils::Ref<RefHolder> fillControllerMenu(QMenu& menu, const MenuPick& pick, Controller& controller);

}  // namespace JEditor
