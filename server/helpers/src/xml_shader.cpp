/*
 * Reads and writes a shader through tables that pair an element name with the getter and setter of
 * a value. Reading matches each child against the tables and sets only what changed; writing walks
 * the same tables, so a new row is both read and written. Shininess is the one value handled
 * outside them. Children are found by name, so their order in the element doesn't matter.
 */
#include "jserver/shader.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"
#include "xml_media.h"

namespace JServerHelpers {

namespace {

using Colour = Maths::Vec4<float>;

struct ColourChild {
  // The name serves for reading and for writing, so changing it makes elements written under the
  // old name go unread.
  const char* name;
  // The getter and setter are pointers to members and are called on a shader as (shader.*get)()
  // and (shader.*set)(value).
  Colour (J::Shader::*get)() const;
  unsigned int (J::Shader::*set)(const Colour&);
};

const ColourChild kColours[] = {
    {"diffuseColor", &J::Shader::diffuseColor, &J::Shader::setDiffuseColor},
    {"ambientColor", &J::Shader::ambientColor, &J::Shader::setAmbientColor},
    {"specularColor", &J::Shader::specularColor, &J::Shader::setSpecularColor},
    {"emissiveColor", &J::Shader::emissiveColor, &J::Shader::setEmissiveColor},
};

struct FlagChild {
  const char* name;
  bool (J::Shader::*get)() const;
  unsigned int (J::Shader::*set)(bool);
};

const FlagChild kFlags[] = {
    {"useMaterialAmbient", &J::Shader::useMaterialAmbient, &J::Shader::setUseMaterialAmbient},
    {"useMaterialDiffuse", &J::Shader::useMaterialDiffuse, &J::Shader::setUseMaterialDiffuse},
    {"additiveBlend", &J::Shader::additiveBlend, &J::Shader::setAdditiveBlend},
    {"depthWriteDisable", &J::Shader::depthWriteDisable, &J::Shader::setDepthWriteDisable},
    {"clampedTextureAddressing", &J::Shader::clampedTextureAddressing, &J::Shader::setClampedTextureAddressing},
};

// Maps have their own table because their value is a reference to another object, which the
// unpacker has to resolve and the packer has to write first.
struct MapChild {
  const char* name;
  J::TextureEffect (J::Shader::*get)() const;
  unsigned int (J::Shader::*set)(const J::TextureEffect&);
};

const MapChild kMaps[] = {
    {"diffuseMapRef", &J::Shader::diffuseMap, &J::Shader::setDiffuseMap},
    {"specularMapRef", &J::Shader::specularMap, &J::Shader::setSpecularMap},
};

// Applies the child when it is one of the shader's values; false for any other child.
bool applyChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, const Utils::String& name, J::Shader& shader) {
  for (const ColourChild& colour : kColours) {
    if (name != colour.name) continue;
    // The value starts as the shader's own, so a child that can't be read, or that gives only some
    // components, leaves the rest as it was and causes no needless set.
    Colour value = (shader.*colour.get)();
    readVec4(child, value);
    if (differs((shader.*colour.get)(), value)) (shader.*colour.set)(value);
    return true;
  }
  for (const FlagChild& flag : kFlags) {
    if (name != flag.name) continue;
    bool value = (shader.*flag.get)();
    child.getElement(value);
    if (value != (shader.*flag.get)()) (shader.*flag.set)(value);
    return true;
  }
  for (const MapChild& map : kMaps) {
    if (name != map.name) continue;
    const J::TextureEffect value = J::TextureEffect::cast(unpacker.readReference(child));
    // The resolved effect is compared as a handle, so the map is set when the reference leads to
    // another effect, not when the same effect has changed inside.
    if (value != (shader.*map.get)()) (shader.*map.set)(value);
    return true;
  }
  // By now the name is in none of the tables, so anything but shininess is left to the caller as
  // unknown.
  if (name != "shininess") return false;
  float shininess = shader.shininess();
  child.getElement(shininess);
  if (differs(shader.shininess(), shininess)) shader.setShininess(shininess);
  return true;
}

}  // namespace

ShaderHandler::ShaderHandler() { JXmlRegistrar::instance()->registerHandler(this); }

ShaderHandler::~ShaderHandler() = default;

// A new shader is neither handed back nor tested: it records no creator package.
int ShaderHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                          XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Shader shader =
      object.valid() ? J::Shader::cast(object) : J::Shader::create(name, J::TextureEffect(), database);
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    // The result is not used, so a child the shader doesn't know is skipped and reading goes on.
    applyChild(unpacker, child, child.getName(), shader);
  }
  // Runs once after the loop, when all the values are in place, and also when none of them
  // changed.
  shader.optimize();
  return 0;
}

int ShaderHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Shader shader = J::Shader::cast(object);
  // The texture effects are packed before the shader's element is added, so that they come ahead
  // of the references to them. This doesn't depend on shouldPack, so they are packed even if the
  // shader itself is not written.
  if (packer.packReferenced()) {
    for (const MapChild& map : kMaps) {
      const J::TextureEffect effect = (shader.*map.get)();
      if (effect.valid()) packer.pack(effect);
    }
  }
  if (!packer.shouldPack(shader)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(shader, *this);
  for (const ColourChild& colour : kColours) addVec4(element, colour.name, (shader.*colour.get)());
  element.addElement("shininess", shader.shininess());
  for (const MapChild& map : kMaps) packer.addReference(element, (shader.*map.get)(), map.name);
  for (const FlagChild& flag : kFlags) element.addElement(flag.name, (shader.*flag.get)());
  return 0;
}

}  // namespace JServerHelpers
