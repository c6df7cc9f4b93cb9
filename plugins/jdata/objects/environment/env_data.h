// The property snapshot of an environment: its fog, the scene's ambient light, the directional lights in
// index order, the sky-box group and whether it lights the sky, the ambient sound and the audio effect, the
// three objects by concept name. Written back, a change of any of those three has the tree rebuild the
// environment's children, and a change of the directional lights counts as a change like any other.
#pragma once

#include <QtCore/QString>

#include <vector>

#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/environment.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class EnvData : public JObjectDataImpl {
 public:
  struct DirectionalLight {
    Maths::Vec3<float> direction;
    Maths::Vec3<float> colour;
  };

  struct Values {
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    Maths::Color4b fogColour;
    bool fogging = false;
    Maths::Vec3<float> sceneAmbient;
    QString skyBoxName;
    std::vector<DirectionalLight> lights;
    bool skyBoxLighting = false;
    QString ambientSoundName;
    QString audioEffectName;
  };

  EnvData();
  ~EnvData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const Values& values() const { return values_; }
  Values& values() { return values_; }

 private:
  // The fog and the scene ambient; true when any was set.
  bool writeFog(J::Environment& environment) const;
  // The sky box, the audio effect and the ambient sound; true when any was set.
  bool writeReferences(J::Environment& environment) const;

  Values values_;
};

}  // namespace JEditor
