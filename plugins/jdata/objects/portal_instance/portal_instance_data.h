// The property snapshot of a portal instance: the instance's, the load-through flag that the scene-data tool
// keeps for it and whether it is active, so that switching a portal pair is always an undoable change.
// Portal instances are never made or deleted through undo: those steps do nothing.
#pragma once

#include "instance/instance_data.h"

namespace JEditor {

class PortalInstanceData : public InstanceData {
 public:
  PortalInstanceData();
  ~PortalInstanceData() override;

  void read(const J::Object& object, bool copy) override;
  // The instance's, then the load-through flag through the tool and the active flag, each when it differs.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

 private:
  bool loadThrough_ = false;
  bool active_ = false;
};

}  // namespace JEditor
