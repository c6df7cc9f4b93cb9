// The property snapshot base of every fx class: its colours packed to bytes with their loop, the texture by
// concept name, the frame grid with its loop, and the physics. Written back, a change of texture has the tree
// rebuild the class's children; a texture name that no longer names a texture leaves the class's texture as
// it is, while an empty name takes it away. The concrete class's snapshot makes, finds and destroys objects.
#pragma once

#include <QtCore/QString>

#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/fx_class.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class FXCData : public JObjectDataImpl {
 public:
  struct Values {
    Maths::Color4b startColour;
    Maths::Color4b endColour;
    J::FxClass::loopInterpType colourInterpolation = J::FxClass::kSawtooth;
    J::FxClass::loopCountType colourCountType = J::FxClass::kCount;
    float colourLoop = 0.0f;
    QString textureName;
    Maths::Vec2<float> origin;
    Maths::Vec2<float> extent;
    unsigned int rows = 0;
    unsigned int columns = 0;
    unsigned int startFrame = 0;
    unsigned int endFrame = 0;
    J::FxClass::loopInterpType frameInterpolation = J::FxClass::kSawtooth;
    J::FxClass::loopCountType frameCountType = J::FxClass::kCount;
    float frameLoop = 0.0f;
    float restitution = 0.0f;
    float mass = 0.0f;
    bool collide = false;
    bool blend = false;
    float resist1 = 0.0f;
    float resist2 = 0.0f;
    float springStiffness = 0.0f;
  };

  FXCData();
  ~FXCData() override;

  // The fields are left as they were for an object that is no fx class.
  void read(const J::Object& object, bool copy) override;
  // Each field that differs, floats by more than 0.001, colours as packed words.
  bool write(const J::Object& object, bool copy) override;
  // The same, except that the frame loop is compared exactly.
  bool equals(const JObjectData& other) const override;

  const Values& values() const { return values_; }
  Values& values() { return values_; }

 private:
  bool writeColours(J::FxClass& fxClass) const;
  // True when the texture was set; the children changed then.
  bool writeTexture(J::FxClass& fxClass) const;
  bool writeFrames(J::FxClass& fxClass) const;
  bool writePhysics(J::FxClass& fxClass) const;

  Values values_;
};

}  // namespace JEditor
