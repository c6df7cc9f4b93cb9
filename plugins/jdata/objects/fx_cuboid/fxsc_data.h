// The property snapshot of an fx source cuboid: beside the fx source's fields, where its particles start (the
// box's half sides and how they spread on each axis), how fast they leave (the mean velocity, its range and
// spread on each axis), whether the velocity is meant in the world's frame and whether the emitter's own
// velocity is added. Everything starts at zero. A write that changes a range, the velocity or the frame has the
// boxes of the cuboid's instances recomputed once.
#pragma once

#include "fx_source/fxs_data.h"
#include "jserver/fx_source.h"

namespace JEditor {

class FXSCData : public FXSData {
 public:
  static constexpr unsigned int kAxes = 3;

  FXSCData();
  ~FXSCData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  // Vectors within the tolerance, distributions and switches exactly.
  bool equals(const JObjectData& other) const override;
  // A new cuboid of the recorded name in the recorded database, emitting the recorded sequence.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

 private:
  struct Fields {
    Maths::Vec3<float> locationRange{0.0f, 0.0f, 0.0f};
    Maths::Vec3<float> velocity{0.0f, 0.0f, 0.0f};
    Maths::Vec3<float> velocityRange{0.0f, 0.0f, 0.0f};
    J::FxClass::distribution locationDist[kAxes] = {J::FxClass::kUniform, J::FxClass::kUniform, J::FxClass::kUniform};
    J::FxClass::distribution velocityDist[kAxes] = {J::FxClass::kUniform, J::FxClass::kUniform, J::FxClass::kUniform};
    bool worldVelocity = false;
    bool addEmitterVelocity = false;
  };

  // Whether anything that sizes the instances' boxes was written.
  bool writeVectors(J::FxSourceCuboid& cuboid);
  bool writeDistributions(J::FxSourceCuboid& cuboid);

  Fields fields_;
};

}  // namespace JEditor
