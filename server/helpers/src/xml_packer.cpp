/*
 * Builds a JML document by handing each object to the handler of its type, which calls back to add
 * elements and references and to pack further objects. Each object has one Naming entry, which
 * caches its name and type and records that it was handed over, so it is packed once however often
 * it is met. When the outermost pack returns, the draft's elements are settled, unless an element
 * was added outside a pack; writeFile then writes the settled elements and the draft.
 */
#include "jserverhelpers/xml_packer.h"

#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/object_locator.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_values.h"
#include "xml_log.h"
#include "xml_packer_impl.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/packxml";

void addVersion(XmlWrap::XmlNode& element, const JXmlObjectHandler& handler) {
  element.addAttr("majorVer", handler.majorVersion());
  element.addAttr("minorVer", handler.minorVersion());
}

}  // namespace

// The packer is allocated with new, and the caller takes it over.
JXmlPacker* JXmlPacker::create() { return new JXmlPackerImpl; }

// The members depend on their order of declaration: draft_ takes the address of document_, and
// root_ comes from draft_. An invalid document leaves root_ an empty node.
JXmlPackerImpl::JXmlPackerImpl()
    : packReferenced_(true),
      depth_(0),
      keepTree_(false),
      filter_(nullptr),
      document_(XmlWrap::XmlJObjectsDocument::create()),
      draft_(&document_),
      root_(document_.valid() ? draft_.root() : XmlWrap::XmlNode()),
      creatorPackage_(J::Concept::find("_Tools_CreatorPackage")) {}

JXmlPackerImpl::~JXmlPackerImpl() { document_.deleteContent(); }

void JXmlPackerImpl::pack(const J::Object& object) {
  // The lookup comes first because it does not load the object, and validity is checked before
  // anything is asked of it. Objects that are not persistent or have no name are dropped here; the
  // typed methods below leave out these two checks.
  if (packedBefore(object) || !object.valid() || !object.isPersistent() || !namingOf(object).name.size()) return;
  packWith(object, ObjectLocator::instance()->typeNameOfClassType(object.type()));
}

void JXmlPackerImpl::packMicrophone(const J::Microphone& microphone) { packWith(microphone, "Microphone"); }
void JXmlPackerImpl::packSoundInstance(const J::SoundInstance& soundInstance) {
  packWith(soundInstance, "SoundInstance");
}
void JXmlPackerImpl::packSound(const J::Sound& sound) { packWith(sound, "Sound"); }
void JXmlPackerImpl::packMesh(const J::Mesh& mesh) { packWith(mesh, "Mesh"); }
void JXmlPackerImpl::packFrameTexture(const J::FrameTexture& frameTexture) {
  packWith(frameTexture, "FrameTexture");
}
void JXmlPackerImpl::packShader(const J::Shader& shader) { packWith(shader, "Shader"); }
void JXmlPackerImpl::packRegion(const J::Region& region) { packWith(region, "Region"); }
void JXmlPackerImpl::packTexture(const J::Texture& texture) { packWith(texture, "Texture"); }
void JXmlPackerImpl::packClip(const J::Clip& clip) { packWith(clip, "Clip"); }
void JXmlPackerImpl::packLodHolder(const J::LodHolder& lodHolder) { packWith(lodHolder, "LodHolder"); }
void JXmlPackerImpl::packEnvironment(const J::Environment& environment) { packWith(environment, "Environment"); }
void JXmlPackerImpl::packLight(const J::Light& light) { packWith(light, "Light"); }
void JXmlPackerImpl::packFxSourceCuboid(const J::FxSourceCuboid& source) { packWith(source, "FxSourceCuboid"); }
void JXmlPackerImpl::packFxClassSequence(const J::FxClassSequence& sequence) {
  packWith(sequence, "FxClassSequence");
}
void JXmlPackerImpl::packFxClassParticle(const J::FxClassParticle& particleClass) {
  packWith(particleClass, "FxClassParticle");
}
void JXmlPackerImpl::packFxInstance(const J::FxInstance& fxInstance) { packWith(fxInstance, "FxInstance"); }
void JXmlPackerImpl::packCamera(const J::Camera& camera) { packWith(camera, "Camera"); }
void JXmlPackerImpl::packInstance(const J::Instance& instance) { packWith(instance, "Instance"); }
void JXmlPackerImpl::packGroup(const J::Group& group) { packWith(group, "Group"); }
void JXmlPackerImpl::packZone(const J::Zone& zone) { packWith(zone, "Zone"); }

void JXmlPackerImpl::packWith(const J::Object& object, const char* typeName) {
  // Checked before the registrar is asked, so a repeated object costs one lookup.
  if (packedBefore(object)) return;
  packWith(object, JXmlRegistrar::instance()->handlerForTypeName(typeName));
}

void JXmlPackerImpl::packWith(const J::Object& object, JXmlObjectHandler* handler) {
  if (!handler || !object.valid()) return;
  Naming& naming = namingOf(object);
  if (naming.packed) return;
  // Marked before the handler runs, so that cycles end: if A's handler packs B and B's handler
  // packs A, the inner call finds A marked and returns. An object without a handler is not marked.
  naming.packed = true;
  ++depth_;
  handler->pack(*this, object);
  --depth_;
  // With A packing B, depth_ goes 1, 2, 1, 0. Settling waits for 0, because after B returns A's
  // handler may still be adding to its own element.
  if (depth_ == 0 && !keepTree_) settled_.settle(document_.docRoot(), draft_);
}

bool JXmlPackerImpl::writeFile(const char* path) {
  // Without a valid document there is nothing to settle, so the document's own writer gives the
  // result. Both writers report failure as -1.
  if (!document_.valid()) return document_.writeToFile(path, true) != -1;
  return settled_.writeToFile(document_.docRoot(), draft_, path) != -1;
}

XmlWrap::XmlNode JXmlPackerImpl::addObjectElement(const J::Object& object, JXmlObjectHandler& handler) {
  if (!object.valid()) {
    JSH_XML_ERROR(kSourceFile, "Invalid object");
    return XmlWrap::XmlNode();
  }
  // Nothing sets keepTree_ back, so one such call stops settling for the rest of the packer's
  // life.
  if (depth_ == 0) keepTree_ = true;
  XmlWrap::XmlNode element = root_.addElement(handler.typeName());
  element.addAttr("name", namingOf(object).name);
  addVersion(element, handler);
  if (creatorPackage_.valid()) {
    const J::Query package = J::Query::create(J::Concept(object), creatorPackage_);
    // The attribute is left out when the query finds no package for the object.
    if (package.valid()) element.addAttr("creatorPackage", package.current().asConcept().name());
  }
  return element;
}

// A part goes under its parent rather than the root, and carries a version but no name, so the
// object is not used.
XmlWrap::XmlNode JXmlPackerImpl::addPartElement(const J::Object&, XmlWrap::XmlNode& parent,
                                                JXmlObjectHandler& handler) {
  XmlWrap::XmlNode part = parent.addElement(handler.typeName());
  addVersion(part, handler);
  return part;
}

XmlWrap::XmlNode JXmlPackerImpl::addReference(XmlWrap::XmlNode& parent, const J::Object& object, const char* name) {
  // An invalid object must not reach namingOf, so it gets a null reference instead.
  if (!object.valid()) return addNullReferenceElement(parent, name);
  return addReferenceElement(parent, name, namingOf(object).name, referenceTypeOf(object));
}

bool JXmlPackerImpl::shouldPack(const J::Object& object) {
  if (!object.valid()) return false;
  Naming& naming = namingOf(object);
  // The answer is kept as 0 or 1, with -1 meaning not asked yet. The filter's answer is not kept:
  // it is asked on each call, after the name checks have passed.
  if (naming.named < 0) naming.named = J::Concept(object).valid() ? 1 : 0;
  return naming.named && naming.name.size() && (!filter_ || filter_->accept(object));
}

// Handles compare and hash without loading their objects: an object met again is not brought in to be told
// that it was packed.
bool JXmlPackerImpl::packedBefore(const J::Object& object) const {
  // Uses find rather than namingOf, which would add an entry and ask the object for its name.
  const auto found = namings_.find(object);
  return found != namings_.end() && found->second.packed;
}

JXmlPackerImpl::Naming& JXmlPackerImpl::namingOf(const J::Object& object) {
  // try_emplace finds or adds the entry in one lookup, and the name is read only when it was
  // added. The returned reference stays good while handlers add more objects, since an
  // unordered_map does not move its elements when it grows.
  const auto found = namings_.try_emplace(object);
  if (found.second) found.first->second.name = Utils::String(static_cast<const char*>(object.name()));
  return found.first->second;
}

// Empty for an object that is not persistent or has no name.
const Utils::String& JXmlPackerImpl::referenceTypeOf(const J::Object& object) {
  Naming& naming = namingOf(object);
  if (!naming.typeKnown && object.isPersistent() && naming.name.size()) {
    naming.referenceType = ObjectLocator::instance()->typeNameOfClassType(object.type());
  }
  // Set even when the type stays empty, so the question is asked once; an object that gains a name
  // later keeps the empty type in this packer.
  naming.typeKnown = true;
  return naming.referenceType;
}

}  // namespace JServerHelpers
