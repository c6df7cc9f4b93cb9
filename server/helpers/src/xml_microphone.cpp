/*
 * Reads and writes the JML element of a microphone. unpack first gathers the children into a
 * MicrophoneElement, then settles which microphone to use, and only then applies the values, so a
 * failed Instance part returns before any microphone is touched. pack goes the other way: it hands
 * over the objects the microphone depends on before it adds the microphone's own element.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"
#include "xml_apply.h"
#include "xml_audio.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlmicrophone";

const JmlWord kInputTypes[] = {{"Simple", J::Microphone::kSimple}, {"Head", J::Microphone::kHead}};

// What the element gives: its Instance part, and the values set once the microphone exists.
struct MicrophoneElement {
  J::Group group;
  PartFlags flags;
  // The two flags tell a child that was absent from one that gave a value, so an absent child
  // leaves the microphone's setting alone. The effect has no flag: without its child it stays a
  // default handle, and unpack sets that over an override the microphone has.
  bool hasInputType = false;
  J::Microphone::InputType inputType = J::Microphone::kHead;
  bool hasVolume = false;
  float volume = 0.0f;
  J::AudioEffect effect;
};

// "Simple" is the simple microphone; any other word is a head.
J::Microphone::InputType inputTypeOf(const XmlWrap::XmlNode& child) {
  Utils::String word;
  child.getElement(word);
  return word == "Simple" ? J::Microphone::kSimple : J::Microphone::kHead;
}

}  // namespace

MicrophoneHandler::MicrophoneHandler() { JXmlRegistrar::instance()->registerHandler(this); }

MicrophoneHandler::~MicrophoneHandler() = default;

int MicrophoneHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                              XmlWrap::XmlNode& element, const char* name, unsigned int majorVersion,
                              unsigned int minorVersion) {
  MicrophoneElement read;
  // Children may come in any order, and names not listed here are skipped.
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Instance") {
      J::Geom geom;
      Utils::String geomType;
      const int result = readInstancePart(unpacker, child, read.group, geom, geomType, read.flags);
      if (result < 0) return result;
    } else if (childName == "inputType" || childName == "type") {
      read.hasInputType = true;
      read.inputType = inputTypeOf(child);
    } else if (childName == "volume") {
      read.hasVolume = child.getElement(read.volume);
      read.volume = jmlVolume(read.volume, majorVersion, minorVersion);
    } else if (childName == "effectOverrideRef") {
      read.effect = J::AudioEffect::cast(unpacker.readReference(child));
    }
  }
  J::Microphone microphone = J::Microphone::cast(object);
  // The group is given when a microphone is created, so one that sits in another group is
  // destroyed and made anew below. Resetting the handle is what leads into that branch.
  if (microphone.valid() && read.group != microphone.group()) {
    microphone.destroy();
    microphone = J::Microphone();
  }
  if (!microphone.valid()) {
    // Cleared first, so that the caller is not left with the old handle when creation fails.
    object = J::Object();
    if (!read.group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create Microphone - invalid Group");
      return objectNotMade();
    }
    microphone = J::Microphone::create(name, read.group, database);
    if (!microphone.valid()) return objectNotMade();
  }
  object = microphone;
  applyPartFlags(read.flags, microphone);
  // Setters are called only where the value differs, so unpacking an unchanged element sets none
  // of these three again.
  if (read.hasVolume && differs(microphone.volume(), read.volume)) microphone.setVolume(read.volume);
  if (read.hasInputType && read.inputType != microphone.inputType()) microphone.setInputType(read.inputType);
  if (read.effect != microphone.effectOverride()) microphone.setEffectOverride(read.effect);
  return 0;
}

int MicrophoneHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Microphone microphone = J::Microphone::cast(object);
  const J::AudioEffect effect = microphone.effectOverride();
  packInstancePartDependencies(packer, microphone);
  // This comes before shouldPack, so the effect is handed over even when the microphone itself is
  // then left out.
  if (packer.packReferenced() && effect.valid()) packer.pack(effect);
  if (!packer.shouldPack(microphone)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(microphone, *this);
  addNestedInstancePart(packer, microphone, element);
  // When addWord gives no element, an empty one is written, which inputTypeOf reads back as a
  // head.
  if (!addWord(element, "inputType", microphone.inputType(), kInputTypes, 2).valid()) element.addElement("inputType");
  element.addElement("volume", microphone.volume());
  packer.addReference(element, effect, "effectOverrideRef");
  return 0;
}

}  // namespace JServerHelpers
