/*
 * Moves a shader's properties between the engine and a set of fields, and compares two such sets.
 * Tables of member pointers pair the colour, flag and map fields with the engine's getters and
 * setters, so read and write walk the same rows. Maps are kept as names: read stores the name, and
 * write looks the object up again. A write goes through colours, shininess, switches, maps and
 * flags in that order. Create, find and destroy go by the recorded name.
 */
#include "shader/shader_data.h"

#include <iterator>

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/shader.h"

namespace JEditor {

namespace {

using ColourGetter = Maths::Vec4<float> (J::Shader::*)() const;
using ColourSetter = unsigned int (J::Shader::*)(const Maths::Vec4<float>&);
using MapGetter = J::TextureEffect (J::Shader::*)() const;
using MapSetter = unsigned int (J::Shader::*)(const J::TextureEffect&);
using FlagGetter = bool (J::Shader::*)() const;
using FlagSetter = unsigned int (J::Shader::*)(bool);

// The engine side works in float vectors while the fields hold packed bytes; read and write do the
// conversion, not the table.
struct ColourAccess {
  ColourGetter get;
  ColourSetter set;
};

// In the order of ShaderData::Colour.
const ColourAccess kColours[ShaderData::kColourCount] = {
    {&J::Shader::diffuseColor, &J::Shader::setDiffuseColor},
    {&J::Shader::specularColor, &J::Shader::setSpecularColor},
    {&J::Shader::ambientColor, &J::Shader::setAmbientColor},
    {&J::Shader::emissiveColor, &J::Shader::setEmissiveColor},
};

// A flag's place in Fields with its engine accessors. A new flag needs a row in one of the tables
// below and also a term in equals, which lists the fields by hand.
struct FlagAccess {
  bool ShaderData::Fields::*field;
  FlagGetter get;
  FlagSetter set;
};

// Kept apart from kFlags because write sets these before the maps and the others after them.
const FlagAccess kSwitches[] = {
    {&ShaderData::Fields::useMaterialDiffuse, &J::Shader::useMaterialDiffuse, &J::Shader::setUseMaterialDiffuse},
    {&ShaderData::Fields::useMaterialAmbient, &J::Shader::useMaterialAmbient, &J::Shader::setUseMaterialAmbient},
};

const FlagAccess kFlags[] = {
    {&ShaderData::Fields::alphaMask, &J::Shader::alphaMask, &J::Shader::setAlphaMask},
    {&ShaderData::Fields::depthWriteDisable, &J::Shader::depthWriteDisable, &J::Shader::setDepthWriteDisable},
    {&ShaderData::Fields::additiveBlend, &J::Shader::additiveBlend, &J::Shader::setAdditiveBlend},
    {&ShaderData::Fields::clampedTextureAddressing, &J::Shader::clampedTextureAddressing,
     &J::Shader::setClampedTextureAddressing},
};

struct MapAccess {
  QString ShaderData::Fields::*field;
  MapGetter get;
  MapSetter set;
};

// The diffuse row comes first, so when both maps differ it is set and announced before the
// specular one.
const MapAccess kMaps[] = {
    {&ShaderData::Fields::diffuseMap, &J::Shader::diffuseMap, &J::Shader::setDiffuseMap},
    {&ShaderData::Fields::specularMap, &J::Shader::specularMap, &J::Shader::setSpecularMap},
};

void readFlags(const J::Shader& shader, ShaderData::Fields& fields, const FlagAccess* begin, const FlagAccess* end) {
  for (const FlagAccess* flag = begin; flag != end; ++flag) fields.*flag->field = (shader.*flag->get)();
}

// Calls a setter only where the shader's value differs from the field, and returns true when at
// least one was called.
bool writeFlags(J::Shader& shader, const ShaderData::Fields& fields, const FlagAccess* begin,
                const FlagAccess* end) {
  bool changed = false;
  for (const FlagAccess* flag = begin; flag != end; ++flag) {
    if ((shader.*flag->get)() == fields.*flag->field) continue;
    (shader.*flag->set)(fields.*flag->field);
    changed = true;
  }
  return changed;
}

// The map a recorded name asks for: none for an empty name; `found` is false when the name names no
// texture effect any more.
J::TextureEffect mapNamed(const QString& name, bool& found) {
  // An empty name counts as found, so the invalid handle returned for it means "no map" and not a
  // failed lookup.
  found = true;
  if (name.isEmpty()) return J::TextureEffect();
  const J::TextureEffect map = J::TextureEffect::cast(referencedObject(name));
  found = map.valid();
  return map;
}

}  // namespace

ShaderData::ShaderData() = default;
ShaderData::~ShaderData() = default;

// For an object that is no shader only the base part is read, and the fields keep the values they
// had.
void ShaderData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Shader shader = J::Shader::cast(object);
  if (!shader.valid()) return;
  for (int index = 0; index < kColourCount; ++index) {
    fields_.colours[index] = Maths::Color4b((shader.*kColours[index].get)());
  }
  fields_.shininess = shader.shininess();
  readFlags(shader, fields_, std::begin(kSwitches), std::end(kSwitches));
  for (const MapAccess& map : kMaps) fields_.*map.field = referenceName((shader.*map.get)());
  readFlags(shader, fields_, std::begin(kFlags), std::end(kFlags));
}

bool ShaderData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Shader shader = J::Shader::cast(object);
  if (!shader.valid()) return changed;
  for (int index = 0; index < kColourCount; ++index) {
    // Compares in packed form: a float colour that packs to the same bytes as the field is left
    // alone, so writing back an untouched snapshot does not coarsen the shader's colour.
    if (Maths::Color4b((shader.*kColours[index].get)()).value() == fields_.colours[index].value()) continue;
    (shader.*kColours[index].set)(static_cast<Maths::Vec4<float>>(fields_.colours[index]));
    changed = true;
  }
  if (!sameFloat(shader.shininess(), fields_.shininess)) {
    shader.setShininess(fields_.shininess);
    changed = true;
  }
  // With |= the call is made in any case; a short-circuit "changed || writeFlags(...)" would skip
  // the switches once a colour had changed.
  changed |= writeFlags(shader, fields_, std::begin(kSwitches), std::end(kSwitches));
  for (const MapAccess& map : kMaps) {
    bool found = false;
    const J::TextureEffect wanted = mapNamed(fields_.*map.field, found);
    if (!found || (shader.*map.get)() == wanted) continue;
    (shader.*map.set)(wanted);
    changed = true;
    // Emitted once per changed map, so up to twice in one write, and before kFlags are written: a
    // directly connected listener sees the new map with the old flags.
    emit childrenChanged(shader);
  }
  changed |= writeFlags(shader, fields_, std::begin(kFlags), std::end(kFlags));
  // Comes last so that it works on the final colours, maps and flags. A change made by the base
  // class alone triggers it too.
  if (changed) shader.optimize();
  return changed;
}

// A snapshot of another type is unequal, and colours compare by their packed value.
bool ShaderData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const ShaderData*>(&other);
  if (!same || !JObjectDataImpl::equals(other)) return false;
  const Fields& theirs = same->fields_;
  for (int index = 0; index < kColourCount; ++index) {
    if (fields_.colours[index].value() != theirs.colours[index].value()) return false;
  }
  return fields_.shininess == theirs.shininess && fields_.useMaterialDiffuse == theirs.useMaterialDiffuse &&
         fields_.useMaterialAmbient == theirs.useMaterialAmbient && fields_.diffuseMap == theirs.diffuseMap &&
         fields_.specularMap == theirs.specularMap && fields_.alphaMask == theirs.alphaMask &&
         fields_.depthWriteDisable == theirs.depthWriteDisable && fields_.additiveBlend == theirs.additiveBlend &&
         fields_.clampedTextureAddressing == theirs.clampedTextureAddressing;
}

// Sets none of the fields; a write on the new shader has to follow to restore them.
J::Object ShaderData::create() {
  return J::Shader::create(static_cast<const char*>(recordedName()), J::TextureEffect(), recordedDatabase());
}

J::Object ShaderData::find() { return J::Shader::find(static_cast<const char*>(recordedName())); }

// Does nothing when no shader of the recorded name is found.
void ShaderData::destroy() {
  J::Object found = find();
  if (found.valid()) found.destroy();
}

}  // namespace JEditor
