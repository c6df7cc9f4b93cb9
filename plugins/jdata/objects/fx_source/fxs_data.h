// The property snapshot base of every fx source: beside the geometry's flags, its gravity, its generation rate
// and the fx class sequence it emits, recorded by the sequence's concept name. A write that changes the rate
// or the gravity has the boxes of the source's instances recomputed once; a new sequence tells the tree.
#pragma once

#include <QtCore/QString>

#include "geom/geom_data.h"
#include "jmaths/vec.h"
#include "jserver/fx_source.h"

namespace JEditor {

class FXSData : public GeomData {
 public:
  FXSData();
  ~FXSData() override;

  // The fx fields are left as they were for an object that is no fx source.
  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;

  // The sequence the recorded name stands for; an invalid handle for an empty name or one that names no
  // fx class sequence.
  J::FxClassSequence findSequence() const;

 private:
  // Whether the rate or the gravity was written.
  bool writeRateAndGravity(J::FxSource& source);
  bool writeSequence(J::FxSource& source);

  Maths::Vec3<float> gravity_{0.0f, 0.0f, 0.0f};
  float generationRate_ = 0.0f;
  QString sequence_;
};

}  // namespace JEditor
