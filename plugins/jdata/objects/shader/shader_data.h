// The property snapshot of a shader: its four colours packed to bytes, shininess, the two material switches,
// its diffuse and specular maps by concept name and its four rendering flags. A write sets only what differs
// and then lets the shader decide once again how it blends; a map that changes changes the shader's row.
#pragma once

#include <QtCore/QString>

#include "jmaths/color.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class ShaderData : public JObjectDataImpl {
 public:
  // The colours in field order.
  enum Colour { kDiffuse = 0, kSpecular = 1, kAmbient = 2, kEmissive = 3, kColourCount = 4 };

  struct Fields {
    Maths::Color4b colours[kColourCount];
    float shininess = 0.0f;
    bool useMaterialDiffuse = false;
    bool useMaterialAmbient = false;
    QString diffuseMap;
    QString specularMap;
    bool alphaMask = false;
    bool depthWriteDisable = false;
    bool additiveBlend = false;
    bool clampedTextureAddressing = false;
  };

  ShaderData();
  ~ShaderData() override;

  void read(const J::Object& object, bool copy) override;
  // Each field that differs, in field order; a map name that names nothing any more keeps the map, an
  // empty one clears it. Any change ends with one optimize.
  bool write(const J::Object& object, bool copy) override;
  // Shininess compares exactly.
  bool equals(const JObjectData& other) const override;
  // A shader of the recorded name with no diffuse map, in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  Fields& fields() { return fields_; }
  const Fields& fields() const { return fields_; }

 private:
  Fields fields_;
};

}  // namespace JEditor
