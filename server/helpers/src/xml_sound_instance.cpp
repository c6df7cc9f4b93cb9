/*
 * Reads and writes a sound instance, which places a sound in a group with its own volume, channel
 * setting and effect override. Reading gathers the element into a struct, then reuses the
 * instance, or replaces it if its sound or group changed, and applies the values last. Volumes
 * from elements before version 1.1 are on another scale and are converted while reading.
 */
#include <cmath>

#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_audio.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlsoundinstance";

constexpr float kSilent = -999.0f;

// What the element gives: its Instance part, and the values set once the instance exists.
struct SoundInstanceElement {
  J::Sound sound;
  J::Group group;
  PartFlags flags;
  // Only the volume records whether it was given. An element without multiChannel sets it to
  // false, and one without effectOverrideRef removes the override.
  bool multiChannel = false;
  bool hasVolume = false;
  float volume = 0.0f;
  J::AudioEffect effect;
};

}  // namespace

float jmlVolume(float read, unsigned int majorVersion, unsigned int minorVersion) {
  if (majorVersion > 1 || (majorVersion == 1 && minorVersion >= 1)) return read;
  // Older volumes are factors turned into a logarithmic value: 1 gives 0, and 0.5 gives 25 *
  // ln(0.5), about -17.3. Values up to 0.001, zero and negative ones included, become kSilent,
  // which also keeps them away from the logarithm.
  return read > 0.001f ? 25.0f * std::log(read) : kSilent;
}

SoundInstanceHandler::SoundInstanceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

SoundInstanceHandler::~SoundInstanceHandler() = default;

int SoundInstanceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                 XmlWrap::XmlNode& element, const char* name, unsigned int majorVersion,
                                 unsigned int minorVersion) {
  SoundInstanceElement read;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Instance") {
      J::Geom geom;
      Utils::String geomType;
      const int result = readInstancePart(unpacker, child, read.group, geom, geomType, read.flags);
      // A part that can't be read ends the reading here, before an existing instance is destroyed
      // or changed.
      if (result < 0) return result;
      if (!geom.valid() || geomType != "Sound") {
        JSH_XML_ERROR(kSourceFile, "Invalid geomRef for SoundInstance '%s'", name);
        return objectNotMade();
      }
      read.sound = J::Sound::cast(geom);
    } else if (childName == "multiChannel") {
      child.getElement(read.multiChannel);
    } else if (childName == "volume") {
      read.hasVolume = child.getElement(read.volume);
      // The conversion also runs when the child couldn't be read, but the result is then ignored
      // because hasVolume is false.
      read.volume = jmlVolume(read.volume, majorVersion, minorVersion);
    } else if (childName == "effectOverrideRef") {
      read.effect = J::AudioEffect::cast(unpacker.readReference(child));
    }
  }
  J::SoundInstance instance = J::SoundInstance::cast(object);
  // Sound and group are given only at creation, so a different one in the element means destroying
  // the instance and making another under the element's name.
  if (instance.valid() && (read.sound != instance.sound() || read.group != instance.group())) {
    instance.destroy();
    instance = J::SoundInstance();
  }
  if (!instance.valid()) {
    // Clears the caller's handle before the checks that can fail, as it may still refer to the
    // instance destroyed above.
    object = J::Object();
    if (!read.sound.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create SoundInstance - invalid Sound");
      return objectNotMade();
    }
    if (!read.group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create SoundInstance - invalid Group");
      return objectNotMade();
    }
    instance = J::SoundInstance::create(name, read.sound, read.group, database);
    if (!instance.valid()) return objectNotMade();
  }
  object = instance;
  applyPartFlags(read.flags, instance);
  if (read.multiChannel != instance.multiChannel()) instance.setMultiChannel(read.multiChannel);
  if (read.hasVolume && differs(instance.volume(), read.volume)) instance.setVolume(read.volume);
  if (read.effect != instance.effectOverride()) instance.setEffectOverride(read.effect);
  return 0;
}

int SoundInstanceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::SoundInstance instance = J::SoundInstance::cast(object);
  const J::AudioEffect effect = instance.effectOverride();
  if (packer.packReferenced() && effect.valid()) packer.pack(effect);
  packInstancePartDependencies(packer, instance);
  if (!packer.shouldPack(instance)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(instance, *this);
  addNestedInstancePart(packer, instance, element);
  element.addElement("multiChannel", instance.multiChannel());
  // The volume is written as the instance holds it, so it reads back unchanged only from an
  // element of version 1.1 or later.
  element.addElement("volume", instance.volume());
  packer.addReference(element, effect, "effectOverrideRef");
  return 0;
}

}  // namespace JServerHelpers
