// The property snapshot of a camera: the instance snapshot's fields, then the far and front clip distances
// and the view window on the front plane. Distances and the window's corners compare within the snapshot
// tolerance; a new camera goes into the recorded group and database.
#pragma once

#include "instance/instance_data.h"
#include "jmaths/box.h"

namespace JEditor {

class CameraData : public InstanceData {
 public:
  CameraData();
  ~CameraData() override;

  void read(const J::Object& object, bool copy) override;
  // After the instance part, each clip and the window that differ beyond the tolerance are set.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  float farClip() const { return farClip_; }
  float frontClip() const { return frontClip_; }
  const Maths::Box2<float>& frustumScreen() const { return frustumScreen_; }

 private:
  float farClip_ = 0.0f;
  float frontClip_ = 0.0f;
  Maths::Box2<float> frustumScreen_{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace JEditor
