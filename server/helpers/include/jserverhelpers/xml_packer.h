// Writing JML: the interface through which handlers add their elements, nested part elements and
// references, ask whether an object is to be written, and pack what an object refers to so that it comes
// first; and the filter with which callers choose the objects whose elements are written.
#pragma once

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

namespace J {
class Camera;
class Clip;
class Environment;
class FrameTexture;
class FxClassParticle;
class FxClassSequence;
class FxInstance;
class FxSourceCuboid;
class Group;
class Instance;
class Light;
class LodHolder;
class Mesh;
class Microphone;
class Object;
class Region;
class Shader;
class Sound;
class SoundInstance;
class Texture;
class Zone;
}  // namespace J

namespace JServerHelpers {

class JXmlObjectHandler;

class JSERVERHELPERS_API JXmlPackerFilter {
 public:
  virtual ~JXmlPackerFilter() = default;
  // Whether the object's element is written.
  virtual bool accept(const J::Object& object) = 0;
};

class JSERVERHELPERS_API JXmlPacker {
 public:
  // A new packer with an empty document, which the caller deletes.
  static JXmlPacker* create();

  virtual ~JXmlPacker() = default;
  // Not owned; null for none.
  virtual void setFilter(JXmlPackerFilter* filter) = 0;
  // Whether handlers pack what an object refers to and, for zones and groups, what they hold.
  virtual void setPackReferenced(bool on) = 0;
  virtual bool packReferenced() const = 0;
  // Packs a valid, persistent, named object with the handler of its type; an object is handed to a handler
  // once at most, and objects of types without a handler are passed over.
  virtual void pack(const J::Object& object) = 0;
  // Pack with the handler of the named type, whatever the object's own type.
  virtual void packMicrophone(const J::Microphone& microphone) = 0;
  virtual void packSoundInstance(const J::SoundInstance& soundInstance) = 0;
  virtual void packSound(const J::Sound& sound) = 0;
  virtual void packMesh(const J::Mesh& mesh) = 0;
  virtual void packFrameTexture(const J::FrameTexture& frameTexture) = 0;
  virtual void packShader(const J::Shader& shader) = 0;
  virtual void packRegion(const J::Region& region) = 0;
  virtual void packTexture(const J::Texture& texture) = 0;
  virtual void packClip(const J::Clip& clip) = 0;
  virtual void packLodHolder(const J::LodHolder& lodHolder) = 0;
  virtual void packEnvironment(const J::Environment& environment) = 0;
  virtual void packLight(const J::Light& light) = 0;
  virtual void packFxSourceCuboid(const J::FxSourceCuboid& source) = 0;
  virtual void packFxClassSequence(const J::FxClassSequence& sequence) = 0;
  virtual void packFxClassParticle(const J::FxClassParticle& particleClass) = 0;
  virtual void packFxInstance(const J::FxInstance& fxInstance) = 0;
  virtual void packCamera(const J::Camera& camera) = 0;
  virtual void packInstance(const J::Instance& instance) = 0;
  virtual void packGroup(const J::Group& group) = 0;
  virtual void packZone(const J::Zone& zone) = 0;
  // Writes the document so far, indented; false when the file cannot be written.
  virtual bool writeFile(const char* path) = 0;
  // The object's element under the root, with its name, the handler's version and its creator package.
  virtual XmlWrap::XmlNode addObjectElement(const J::Object& object, JXmlObjectHandler& handler) = 0;
  // A nested part element named by the handler's type name, with its version only.
  virtual XmlWrap::XmlNode addPartElement(const J::Object& object, XmlWrap::XmlNode& parent,
                                          JXmlObjectHandler& handler) = 0;
  // A reference element naming the object, or holding "null" for an invalid handle.
  virtual XmlWrap::XmlNode addReference(XmlWrap::XmlNode& parent, const J::Object& object, const char* name) = 0;
  // The object has a concept and a name, and the filter, if any, accepts it.
  virtual bool shouldPack(const J::Object& object) = 0;
};

}  // namespace JServerHelpers
