// The packer of one JML document: the document and the draft that handlers append to, the objects already
// handed to a handler, the caller's filter and the concept through which objects name the package that created them.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "jserver/concept.h"
#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_packer.h"
#include "jutils/string.h"
#include "settled_elements.h"

namespace JServerHelpers {

class JXmlPackerImpl : public JXmlPacker {
 public:
  JXmlPackerImpl();
  ~JXmlPackerImpl() override;
  JXmlPackerImpl(const JXmlPackerImpl&) = delete;
  JXmlPackerImpl& operator=(const JXmlPackerImpl&) = delete;

  void setFilter(JXmlPackerFilter* filter) override { filter_ = filter; }
  void setPackReferenced(bool on) override { packReferenced_ = on; }
  bool packReferenced() const override { return packReferenced_; }
  void pack(const J::Object& object) override;
  void packMicrophone(const J::Microphone& microphone) override;
  void packSoundInstance(const J::SoundInstance& soundInstance) override;
  void packSound(const J::Sound& sound) override;
  void packMesh(const J::Mesh& mesh) override;
  void packFrameTexture(const J::FrameTexture& frameTexture) override;
  void packShader(const J::Shader& shader) override;
  void packRegion(const J::Region& region) override;
  void packTexture(const J::Texture& texture) override;
  void packClip(const J::Clip& clip) override;
  void packLodHolder(const J::LodHolder& lodHolder) override;
  void packEnvironment(const J::Environment& environment) override;
  void packLight(const J::Light& light) override;
  void packFxSourceCuboid(const J::FxSourceCuboid& source) override;
  void packFxClassSequence(const J::FxClassSequence& sequence) override;
  void packFxClassParticle(const J::FxClassParticle& particleClass) override;
  void packFxInstance(const J::FxInstance& fxInstance) override;
  void packCamera(const J::Camera& camera) override;
  void packInstance(const J::Instance& instance) override;
  void packGroup(const J::Group& group) override;
  void packZone(const J::Zone& zone) override;
  bool writeFile(const char* path) override;
  XmlWrap::XmlNode addObjectElement(const J::Object& object, JXmlObjectHandler& handler) override;
  XmlWrap::XmlNode addPartElement(const J::Object& object, XmlWrap::XmlNode& parent,
                                  JXmlObjectHandler& handler) override;
  XmlWrap::XmlNode addReference(XmlWrap::XmlNode& parent, const J::Object& object, const char* name) override;
  bool shouldPack(const J::Object& object) override;

 private:
  // Handles by their objects' hashes: finding one compares it with handles of the same hash only, so that
  // the objects met before stay where they are rather than being brought in again to be ordered.
  struct HandleHash {
    std::size_t operator()(const J::Object& object) const { return object.hash(); }
  };

  // What the packer asks of an object again and again (its element, the references to it, the checks of
  // its handler), found once a document: its name, the type name its references write and whether a concept
  // names it; and whether it was handed to a handler.
  struct Naming {
    Utils::String name;
    Utils::String referenceType;
    bool typeKnown = false;
    int named = -1;  // not asked yet
    bool packed = false;
  };

  bool packedBefore(const J::Object& object) const;
  // The naming of a valid object, its name found when it is first asked for.
  Naming& namingOf(const J::Object& object);
  const Utils::String& referenceTypeOf(const J::Object& object);
  // Hands the object to the handler unless it was handed to one before.
  void packWith(const J::Object& object, const char* typeName);
  void packWith(const J::Object& object, JXmlObjectHandler* handler);

  bool packReferenced_;
  // How deep the handlers' packs are nested; the elements are settled when the outermost returns.
  unsigned int depth_;
  // An element added outside a pack may still be in its caller's hands: the draft is then kept whole.
  bool keepTree_;
  XmlWrap::SettledElements settled_;
  JXmlPackerFilter* filter_;
  // The document holds the root element; the elements under it are written into the draft.
  XmlWrap::XmlJObjectsDocument document_;
  XmlWrap::XmlDraft draft_;
  XmlWrap::XmlNode root_;
  std::unordered_map<J::Object, Naming, HandleHash> namings_;
  J::Concept creatorPackage_;
};

}  // namespace JServerHelpers
