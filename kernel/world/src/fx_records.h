// What the particle buffers and the draw stack share: the particle record of an atom (its frame cell and
// colour on their loops), the force on an atom and the frame countdown of the random frame mode.
#pragma once

#include <cmath>
#include <cstdint>

#include "jkworld/cache_fx_source.h"
#include "jkworld/fxclass.h"
#include "jmaths/color.h"

namespace JtFxRecords {

// How a frame position on the loop becomes a frame: the buffers round down, the stack to nearest.
enum class FrameRounding { kDown, kNearest };

inline float fraction(float value) { return value - std::floor(value); }

// The frame drawn at the atom's age.
inline int32_t frameOf(const JtFxClass& c, JtFxAtom atom, FrameRounding rounding) {
  const int32_t start = c.startFrame();
  const int32_t end = c.endFrame();
  if (start == end || atom.framePeriod() == 0) return start;
  if (c.frameInterpType() == JtFxClass::kRandom) return atom.randomFrame();
  const int32_t span = (end - start) + (end >= start ? 1 : -1);
  float f = fraction(static_cast<float>(atom.age()) / static_cast<float>(atom.framePeriod()));
  if (c.frameInterpType() == JtFxClass::kTriangle && f > 0.5f) f = 1.0f - f;
  const float position = f * static_cast<float>(span);
  if (rounding == FrameRounding::kNearest) return start + jtFxRoundToInt(position);
  const float onGrid = static_cast<float>(jtFxRoundToInt(position * 256.0f)) / 256.0f;
  return start + static_cast<int32_t>(std::floor(onGrid));
}

// The colour at the atom's age, as its four bytes.
inline uint32_t colourOf(const JtFxClass& c, JtFxAtom atom) {
  const Maths::Vec4<float>& from = c.startColor();
  const Maths::Vec4<float>& to = c.endColor();
  const bool same = from.x == to.x && from.y == to.y && from.z == to.z && from.w == to.w;
  if (same || atom.colorPeriod() == 0) return Maths::Color4b(from).value();
  float f = fraction(static_cast<float>(atom.age()) / static_cast<float>(atom.colorPeriod()));
  if (c.colorInterpType() == JtFxClass::kTriangle && f > 0.5f) f = 1.0f - f;
  const Maths::Vec4<float> mixed(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
                                 from.z + (to.z - from.z) * f, from.w + (to.w - from.w) * f);
  return Maths::Color4b(mixed).value();
}

// The record of the atom drawn with the class; radius and orientation only with `particleValues`.
inline ParticleVertex recordOf(const JtFxClass& c, JtFxAtom atom, FrameRounding rounding, bool particleValues) {
  ParticleVertex record;
  const Maths::Vec3<float> p = atom.position();
  record.x = p.x;
  record.y = p.y;
  record.z = p.z;
  record.radius = particleValues ? atom.radius() : 0.0f;
  record.orientation = particleValues ? atom.orientation() : 0.0f;
  record.colour = colourOf(c, atom);
  const float frame = static_cast<float>(frameOf(c, atom, rounding));
  const float columns = static_cast<float>(c.columns());
  const float cells = frame / columns;
  record.ua = c.origin().x + fraction(cells) * columns * c.uScale();
  record.va = c.origin().y + std::floor(cells) * c.vScale();
  record.ub = record.ua + c.uScale() - 0.001f;
  record.vb = record.va + c.vScale() - 0.001f;
  return record;
}

// Gravity by the class's mass, and with a spring the pull towards the emitter's position.
inline Maths::Vec3<float> forceOn(const JtFxClass& c, JtFxAtom atom, const Maths::Vec3<float>& gravity,
                                  const Maths::Vec3<float>* emitter) {
  Maths::Vec3<float> force = gravity * c.mass();
  if (emitter) force = force + (*emitter - atom.position()) * c.springStiffness();
  return force;
}

// The frame period after a step: in the random frame mode a countdown to 0, else kept.
inline uint16_t framePeriodAfter(const JtFxClass& c, uint16_t period, uint32_t ticks, uint16_t step) {
  if (c.frameInterpType() != JtFxClass::kRandom) return period;
  return ticks > period ? 0 : static_cast<uint16_t>(period - step);
}

}  // namespace JtFxRecords
