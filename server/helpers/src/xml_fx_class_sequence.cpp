/*
 * Converts FxClassSequence objects to and from XML elements that hold an ordered list of
 * "fxClassUse" children. Reading gathers the uses in a vector, compares them with the live
 * sequence and rebuilds it only if they differ. Writing packs the classes first when referenced
 * objects are wanted, then adds one child per use in sequence order.
 */
#include <vector>

#include "jserver/fx_class.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_fx.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlfxclasssequence";

// A use as the element gives it, from no class and life 0. A particle class named that does not exist
// stops the reading: the use keeps what came before.
J::FxClassUse readUse(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& element) {
  J::FxClassUse use;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String name = child.getName();
    if (name == "fxClassRef") {
      use.fxClass = J::FxClass::cast(unpacker.readReference(child));
    } else if (name == "fxClassParticle") {
      Utils::String className;
      child.getElement(className);
      use.fxClass = J::FxClassParticle::find(className);
      if (!use.fxClass.valid()) {
        JSH_XML_ERROR(kSourceFile, "Failed to locate FxClassParticle '%s' for FxClassUse",
                      static_cast<const char*>(className));
        // Leaves only this use's loop. The caller still appends the use, so the ones after it keep
        // their positions.
        break;
      }
    } else if (name == "life") {
      child.getElement(use.life);
    } else if (name == "lifeRange") {
      child.getElement(use.lifeRange);
    } else if (name == "lifeDistribution") {
      use.lifeDistribution = FxUtilityHandler::readDistribution(child);
    }
  }
  return use;
}

// Order counts: the same two uses swapped make a different sequence. Sizes are compared first, so
// at(i) is asked only for indexes the sequence has.
bool sameUses(const J::FxClassSequence& sequence, const std::vector<J::FxClassUse>& uses) {
  if (uses.size() != sequence.size()) return false;
  for (unsigned int i = 0; i < uses.size(); ++i) {
    if (uses[i] != sequence.at(i)) return false;
  }
  return true;
}

}  // namespace

FxClassSequenceHandler::FxClassSequenceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxClassSequenceHandler::~FxClassSequenceHandler() = default;

int FxClassSequenceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                   XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  if (!object.valid()) {
    sequence = J::FxClassSequence::create(name, database);
    if (!sequence.valid()) return objectNotMade();
    object = sequence;
  }
  // Collected apart from the sequence, which has to stay whole until the comparison below.
  std::vector<J::FxClassUse> uses;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (child.getName() == "fxClassUse") uses.push_back(readUse(unpacker, child));
  }
  // An element with no uses matches an empty sequence; a filled one is emptied by the clear that
  // follows.
  if (sameUses(sequence, uses)) return 0;
  // The sequence is refilled from the start, not patched; without this the new uses would join the
  // old ones.
  sequence.clear();
  for (const J::FxClassUse& use : uses) sequence.add(use);
  return 0;
}

int FxClassSequenceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  const unsigned int size = sequence.size();
  if (packer.packReferenced()) {
    // Runs before shouldPack, so the classes are packed even when the sequence is not. A class
    // shared by two uses is handed to the packer twice.
    for (unsigned int i = 0; i < size; ++i) {
      const J::FxClass fxClass = sequence.at(i).fxClass;
      if (fxClass.valid()) packer.pack(fxClass);
    }
  }
  if (!packer.shouldPack(sequence)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(sequence, *this);
  for (unsigned int i = 0; i < size; ++i) {
    const J::FxClassUse use = sequence.at(i);
    XmlWrap::XmlNode useElement = element.addElement("fxClassUse");
    // The class is written as a reference; the by-name "fxClassParticle" child is only read.
    packer.addReference(useElement, use.fxClass, "fxClassRef");
    useElement.addElement("life", use.life);
    useElement.addElement("lifeRange", use.lifeRange);
    addDistribution(useElement, "lifeDistribution", use.lifeDistribution);
  }
  return 0;
}

}  // namespace JServerHelpers
