/*
 * Turns audio effect elements into engine effects and back. An element holds an effect number and
 * parameter children, each made of a parameter, an index and a value. Reading applies the children
 * one at a time in document order, so an effect number that stands first is already set when the
 * parameters after it are compared and stored; writing puts the number first for that reason.
 * Writing adds a parameter for two effect numbers only, while reading accepts float and integer
 * parameters whatever the effect.
 */
#include "jserver/audio_effect.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_audio.h"
#include "xml_media.h"

namespace JServerHelpers {

namespace {

// The effects whose element carries a parameter, and which one.
constexpr unsigned int kPitch = 1;
constexpr unsigned int kPitchParameter = 0;
constexpr unsigned int kReverb = 3;
constexpr unsigned int kReverbParameter = 1;

// A parameter child holding its parameter, index and value; false when one of the three is missing.
template <class Value>
bool readParameter(const XmlWrap::XmlNode& element, unsigned int& parameter, unsigned int& index, Value& value) {
  const XmlWrap::XmlNode valueChild = element.findChildElement("value");
  // The reads stop at the first one that fails, so `parameter` and `index` may already be filled
  // when the result is false; callers must then use none of the three.
  return readChildUnsigned(element, "param", parameter) && readChildUnsigned(element, "index", index) &&
         valueChild.valid() && valueChild.getElement(value);
}

void applyFloatParameter(const XmlWrap::XmlNode& element, J::AudioEffect& effect) {
  unsigned int parameter = 0;
  unsigned int index = 0;
  float value = 0.0f;
  if (!readParameter(element, parameter, index, value)) return;
  // The comparison is exact, without the tolerance a helper might bring, so even the smallest
  // change of the value reaches the effect.
  if (effect.floatEffectParameter(parameter, index) != value) effect.setFloatEffectParameter(parameter, index, value);
}

void applyIntParameter(const XmlWrap::XmlNode& element, J::AudioEffect& effect) {
  unsigned int parameter = 0;
  unsigned int index = 0;
  int value = 0;
  if (!readParameter(element, parameter, index, value)) return;
  if (effect.intEffectParameter(parameter, index) != value) effect.setIntEffectParameter(parameter, index, value);
}

template <class Value>
void addParameter(XmlWrap::XmlNode& element, const char* name, unsigned int parameter, Value value) {
  XmlWrap::XmlNode child = element.addElement(name);
  child.addElement("param", parameter);
  // The index is fixed at 0, which matches the index pack() reads the value from.
  child.addElement("index", 0u);
  child.addElement("value", value);
}

}  // namespace

AudioEffectHandler::AudioEffectHandler() { JXmlRegistrar::instance()->registerHandler(this); }

AudioEffectHandler::~AudioEffectHandler() = default;

int AudioEffectHandler::unpack(JXmlUnpacker&, J::Object& object, const J::Database& database,
                               XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::AudioEffect effect = J::AudioEffect::cast(object);
  // A valid object is updated in place; only an invalid one leads to a new effect, which is handed
  // back through `object` before any child is applied.
  if (!object.valid()) {
    effect = J::AudioEffect::create(name, database);
    if (!effect.valid()) return objectNotMade();
    object = effect;
  }
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    unsigned int number = 0;
    if (childName == "effect") {
      if (child.getElement(number) && number != effect.effect()) effect.setEffect(number);
    } else if (childName == "floatparam") {
      applyFloatParameter(child, effect);
    } else if (childName == "intparam") {
      applyIntParameter(child, effect);
    }
  }
  return 0;
}

int AudioEffectHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::AudioEffect effect = J::AudioEffect::cast(object);
  if (!packer.shouldPack(effect)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(effect, *this);
  const unsigned int number = effect.effect();
  element.addElement("effect", number);
  // With effect number 3 the element gets "effect" 3 and then an "intparam" of param 1, index 0
  // and the integer value; a number other than the two named here gets no parameter child.
  if (number == kPitch) {
    addParameter(element, "floatparam", kPitchParameter, effect.floatEffectParameter(kPitchParameter, 0));
  } else if (number == kReverb) {
    addParameter(element, "intparam", kReverbParameter, effect.intEffectParameter(kReverbParameter, 0));
  }
  return 0;
}

}  // namespace JServerHelpers
