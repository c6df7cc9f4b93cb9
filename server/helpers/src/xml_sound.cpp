#include <vector>

#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_audio.h"

namespace JServerHelpers {

namespace {

// The audio clips of the sound's samples, in sample order; samples whose clip is gone are left out.
std::vector<J::Clip> sampleClips(const J::Sound& sound) {
  std::vector<J::Clip> clips;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    if (!sample.valid()) continue;
    const J::Clip clip = J::Clip::find(sample.clipName(), "audio");
    if (clip.valid()) clips.push_back(clip);
  }
  return clips;
}

// Every position of the list emptied, so that the element's clips replace what the sound had.
void emptySamples(J::Sound& sound) {
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) at.setSample(J::Sample());
}

// The fades of a sound or a simple sound: a fade read replaces its own half and keeps the other.
template <class Handle>
void applyFade(const XmlWrap::XmlNode& child, bool fadeIn, Handle& sound) {
  const float current = fadeIn ? sound.fadeIn() : sound.fadeOut();
  float read = current;
  if (!child.getElement(read) || !differs(current, read)) return;
  if (fadeIn) {
    sound.setFade(read, sound.fadeOut());
  } else {
    sound.setFade(sound.fadeIn(), read);
  }
}

// Applies the child of the sound's element, keeping the samples of its clips for later: 0, or the failure of
// its Geom part.
int applyChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, J::Sound& sound,
               std::vector<J::Sample>& samples) {
  const Utils::String name = child.getName();
  if (name == "Geom") {
    PartFlags flags;
    const int result = readGeomPart(unpacker, child, flags);
    if (result < 0) return result;
    applyPartFlags(flags, sound);
  } else if (name == "falloff") {
    applyFloat(child, sound, &J::Sound::falloff, &J::Sound::setFalloff);
  } else if (name == "range") {
    applyFloat(child, sound, &J::Sound::range, &J::Sound::setRange);
  } else if (name == "fadeIn" || name == "fadeOut") {
    applyFade(child, name == "fadeIn", sound);
  } else if (name == "clipRef") {
    const J::Sample sample(J::Clip::cast(unpacker.readReference(child)));
    if (sample.valid()) samples.push_back(sample);
  } else if (name == "effectOverrideRef") {
    const J::AudioEffect effect = J::AudioEffect::cast(unpacker.readReference(child));
    if (effect != sound.effectOverride()) sound.setEffectOverride(effect);
  }
  return 0;
}

}  // namespace

SoundHandler::SoundHandler() { JXmlRegistrar::instance()->registerHandler(this); }

SoundHandler::~SoundHandler() = default;

// A new sound is neither handed back nor tested: it records no creator package. The element's clips replace
// the sound's samples once the whole element was read, so that one the sound refuses leaves them as they were.
int SoundHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                         XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Sound sound = object.valid() ? J::Sound::cast(object) : J::Sound::create(name, database);
  std::vector<J::Sample> samples;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const int result = applyChild(unpacker, children.current(), sound, samples);
    if (result < 0) return result;
  }
  emptySamples(sound);
  J::SampleIterator positions = sound.samples();
  for (const J::Sample& sample : samples) positions.add(sample);
  return 0;
}

int SoundHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Sound sound = J::Sound::cast(object);
  const std::vector<J::Clip> clips = sampleClips(sound);
  const J::AudioEffect effect = sound.effectOverride();
  if (packer.packReferenced()) {
    for (const J::Clip& clip : clips) packer.packClip(clip);
    if (effect.valid()) packer.pack(effect);
  }
  if (!packer.shouldPack(sound)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(sound, *this);
  addGeomPart(packer, sound, element);
  element.addElement("falloff", sound.falloff());
  element.addElement("range", sound.range());
  element.addElement("fadeIn", sound.fadeIn());
  element.addElement("fadeOut", sound.fadeOut());
  for (const J::Clip& clip : clips) packer.addReference(element, clip, "clipRef");
  packer.addReference(element, effect, "effectOverrideRef");
  return 0;
}

SimpleSoundHandler::SimpleSoundHandler() { JXmlRegistrar::instance()->registerHandler(this); }

SimpleSoundHandler::~SimpleSoundHandler() = default;

// A new simple sound is neither handed back nor tested. A clip reference that resolves to nothing clears the
// sample.
int SimpleSoundHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                               XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::SimpleSound sound = object.valid() ? J::SimpleSound::cast(object) : J::SimpleSound::create(name, database);
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "volume") {
      applyFloat(child, sound, &J::SimpleSound::volume, &J::SimpleSound::setVolume);
    } else if (childName == "fadeIn" || childName == "fadeOut") {
      applyFade(child, childName == "fadeIn", sound);
    } else if (childName == "clipRef") {
      const J::Sample sample(J::Clip::cast(unpacker.readReference(child)));
      const J::Sample current = sound.sample();
      if (sample.valid() ? !current.valid() || current.clipName() != sample.clipName() : current.valid()) {
        sound.setSample(sample);
      }
    } else if (childName == "audioEffectRef") {
      const J::AudioEffect effect = J::AudioEffect::cast(unpacker.readReference(child));
      if (effect != sound.audioEffect()) sound.setAudioEffect(effect);
    }
  }
  return 0;
}

int SimpleSoundHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::SimpleSound sound = J::SimpleSound::cast(object);
  const J::Clip clip = J::Clip::find(sound.sample().clipName(), "audio");
  const J::AudioEffect effect = sound.audioEffect();
  if (packer.packReferenced()) {
    if (clip.valid()) packer.packClip(clip);
    if (effect.valid()) packer.pack(effect);
  }
  if (!packer.shouldPack(sound)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(sound, *this);
  element.addElement("volume", sound.volume());
  element.addElement("fadeIn", sound.fadeIn());
  element.addElement("fadeOut", sound.fadeOut());
  packer.addReference(element, clip, "clipRef");
  packer.addReference(element, effect, "audioEffectRef");
  return 0;
}

}  // namespace JServerHelpers
