/*
 * Holds the fog, ambient colour, lights and sky box of an environment and moves them to and from a
 * stream. Setters that take effect mark the object as modified, while the ambient sound and the
 * audio effect are looked up in managers under the environment's address. The lights must be
 * counted with setLightCount before setLight can fill them.
 */
#include "jkworld/media_assets.h"

#include "jkstore/field_info.h"
#include "jkworld/camera_instance.h"
#include "jkworld/media_geoms.h"
#include "stream_values.h"

namespace {

const JtKnowableDescription<JtEnvironment> kEnvironmentKnowable("LJtStorable<JtEnvironment>;");
const JtKnowableDescription<JtTextureEffect> kTextureEffectKnowable("LJtStorable<JtTextureEffect>;");

}  // namespace

JT_WORLD_REGISTER_PACKED(JtEnvironment)

JtEnvironment::JtEnvironment()
    : flags_(0), fogStart_(0.0f), fogEnd_(0.0f), sceneAmbient_{0.6f, 0.6f, 0.6f} {}

// Starts from the same values as the default constructor, so a blank object is usable even before
// unpack replaces them.
JtEnvironment::JtEnvironment(JtRegBlank* blank)
    : JtKnowable<JtEnvironment>(blank), flags_(0), fogStart_(0.0f), fogEnd_(0.0f), sceneAmbient_{0.6f, 0.6f, 0.6f} {}

// Both managers are asked by this address, so their entries must go before the object does.
JtEnvironment::~JtEnvironment() {
  JtAudioEffectManager::theManager().remove(this);
  JtAmbientManager::theManager().remove(this);
}

JtOIDRef<JtSimpleSound> JtEnvironment::ambientSound() const { return JtAmbientManager::theManager().ambientSound(this); }

JtOIDRef<JtAudioEffect> JtEnvironment::audioEffect() const {
  // Stays an empty reference unless the manager fills it in.
  JtOIDRef<JtAudioEffect> effect;
  JtAudioEffectManager::theManager().getAudioEffect(this, effect);
  return effect;
}

unsigned int JtEnvironment::setFlag(uint32_t bit, bool on) {
  // Other bits keep their state: flags 5 with bit 4 switched off become 1.
  flags_ = on ? flags_ | bit : flags_ & ~bit;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogging(bool on) { return setFlag(kFogging, on); }

unsigned int JtEnvironment::setSkyBoxLighting(bool on) { return setFlag(kSkyBoxLighting, on); }

unsigned int JtEnvironment::fogStart(float distance) {
  fogStart_ = distance;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogEnd(float distance) {
  fogEnd_ = distance;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogColor(Maths::Color4b colour) {
  fogColor_ = colour;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::sceneAmbient(const Maths::Vec3<float>& colour) {
  sceneAmbient_ = colour;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::skyBox(const JtOIDRef<JtMover>& mover) {
  skyBox_ = mover;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::setLightCount(unsigned int count) {
  lights_.sizeTo(count);
  modified(true);
  return 0;
}

unsigned int JtEnvironment::setLight(unsigned int i, const Maths::Vec3<float>& direction,
                                     const Maths::Vec3<float>& colour) {
  // An index past the count changes nothing and still answers 0, so the caller cannot tell from
  // the result.
  if (i >= lights_.count()) return 0;
  lights_[i].direction = direction;
  lights_[i].colour = colour;
  modified(true);
  return 0;
}

// The order of the fields is the stored format and must match unpack step for step. The light
// count comes right before the lights, because the reader needs it to know how many follow.
unsigned int JtEnvironment::pack(DStream& stream) const {
  stream.put(flags_);
  stream.put(fogStart_);
  stream.put(fogEnd_);
  stream.put(fogColor_.value());
  JtWorldStream::put(stream, sceneAmbient_);
  stream.put(skyBox_);
  unsigned int result = stream.put(lights_.count());
  for (unsigned int i = 0; result == 0 && i < lights_.count(); ++i) {
    JtWorldStream::put(stream, lights_[i].direction);
    result = JtWorldStream::put(stream, lights_[i].colour);
  }
  return result;
}

// The environment keeps its fields until everything was read; a light count the stream cannot hold is
// refused before anything is allocated.
unsigned int JtEnvironment::unpack(DStream& stream) {
  // Three floats of direction and three of colour make up one light.
  constexpr unsigned int kLightFloats = 6;
  uint32_t flags = 0, fogColour = 0, count = 0;
  float fogStart = 0.0f, fogEnd = 0.0f;
  Maths::Vec3<float> ambient;
  JtOIDRef<JtMover> sky;
  unsigned int result = stream.get(flags);
  if (result == 0) result = stream.get(fogStart);
  if (result == 0) result = stream.get(fogEnd);
  if (result == 0) result = stream.get(fogColour);
  if (result == 0) result = JtWorldStream::get(stream, ambient);
  if (result == 0) result = stream.get(sky);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, kLightFloats);
  // Lights gather in a local list, so a stream that ends in the middle of one leaves the present
  // lights alone.
  Utils::Vector<Light> lights;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    Light light;
    result = JtWorldStream::get(stream, light.direction);
    if (result == 0) result = JtWorldStream::get(stream, light.colour);
    if (result == 0) lights.add(light);
  }
  // Past this point nothing can fail on the stream, and the fields are taken over together.
  if (result != 0) return result;
  flags_ = flags;
  fogStart_ = fogStart;
  fogEnd_ = fogEnd;
  fogColor_.value(fogColour);
  sceneAmbient_ = ambient;
  skyBox_ = sky;
  lights_ = lights;
  return 0;
}

