// The property snapshot of a light: beside the geometry's flags, its colour (kept as bytes, so two float
// colours that make the same bytes count as equal), its radius, the intensities at the radius and at the
// origin and the two angles of its cone. A write that changes the radius or the outer angle has the boxes of
// the light's instances measured again.
#pragma once

#include "geom/geom_data.h"
#include "jmaths/color.h"

namespace JEditor {

class LightData : public GeomData {
 public:
  struct Values {
    Maths::Color4b colour;
    float radius = 0.0f;
    float intensityR = 0.0f;
    float intensityO = 0.0f;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
  };

  LightData();
  ~LightData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const Values& values() const { return values_; }
  Values& values() { return values_; }

 private:
  Values values_;
};

}  // namespace JEditor
