// Particle classes and their sequences: how one particle of an effect looks and moves (its colours, the cell
// of a texture's frame grid it shows, its mass, drag and spring, its spread radius and orientation that grow
// and spin), and the ordered class uses a particle lives through, each for a spread life.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class Texture;

class JSERVER_API FxClass : public Object {
  J_KIND_MEMBERS(FxClass, Object)
  // How a value is spread around its mean: evenly over the range, or normally with the range as deviation.
  enum distribution : unsigned int { kUniform = 0, kGaussian = 1 };
  // The shape of a colour or frame loop.
  enum loopInterpType : unsigned int { kSawtooth = 0, kTriangle = 1, kRandom = 2 };
  // Loops per life, or per 128 ticks of 1/512 second.
  enum loopCountType : unsigned int { kCount = 0, kFrequency = 1 };

  // A value a particle starts with and its rate of change per second, each spread over its range.
  template <class T>
  struct Dimension {
    T initial{};
    T initialRange{};
    distribution initialDistribution = kUniform;
    T delta{};
    T deltaRange{};
    distribution deltaDistribution = kUniform;
  };

  // Each setter stores the value and marks the class modified: 0, or a failure for an invalid handle.
  Maths::Vec4<float> startColor() const;
  unsigned int setStartColor(const Maths::Vec4<float>& colour);
  Maths::Vec4<float> endColor() const;
  unsigned int setEndColor(const Maths::Vec4<float>& colour);
  loopInterpType colorInterpType() const;
  unsigned int setColorInterpType(loopInterpType type);
  loopCountType colorCountType() const;
  unsigned int setColorCountType(loopCountType type);
  float colorLoop() const;
  unsigned int setColorLoop(float loops);
  // The texture whose frame grid the particles show; an invalid handle for none.
  Texture texture() const;
  unsigned int setTexture(const Texture& texture);
  // The grid's corner and size in texture coordinates.
  Maths::Vec2<float> origin() const;
  unsigned int setOrigin(const Maths::Vec2<float>& corner);
  Maths::Vec2<float> extent() const;
  unsigned int setExtent(const Maths::Vec2<float>& size);
  // A grid has at least one row and one column: a failure, and nothing changed, for 0.
  unsigned int rows() const;
  unsigned int setRows(unsigned int rows);
  unsigned int columns() const;
  unsigned int setColumns(unsigned int columns);
  // Frames are numbered row by row; a failure, and nothing changed, above 65535.
  unsigned int startFrame() const;
  unsigned int setStartFrame(unsigned int frame);
  unsigned int endFrame() const;
  unsigned int setEndFrame(unsigned int frame);
  loopInterpType frameInterpType() const;
  unsigned int setFrameInterpType(loopInterpType type);
  loopCountType frameCountType() const;
  unsigned int setFrameCountType(loopCountType type);
  float frameLoop() const;
  unsigned int setFrameLoop(float loops);
  float restitution() const;
  unsigned int setRestitution(float restitution);
  float mass() const;
  unsigned int setMass(float mass);
  bool collide() const;
  unsigned int setCollide(bool on);
  bool blend() const;
  unsigned int setBlend(bool on);
  // Drag proportional to the speed, and to its square.
  float resist1() const;
  unsigned int setResist1(float coefficient);
  float resist2() const;
  unsigned int setResist2(float coefficient);
  // The pull back towards the emitter, felt only where the emitter moves.
  float springStiffness() const;
  unsigned int setSpringStiffness(float stiffness);
};

class JSERVER_API FxClassParticle : public FxClass {
  J_KIND_MEMBERS(FxClassParticle, FxClass)

  // A new white class of one frame, mass 1, radius 1 and aspect ratio 1, nothing spread (see Database for an
  // empty handle).
  static FxClassParticle create(const char* name, const Database& database = Database());

  Dimension<float> radius() const;
  unsigned int setRadius(const Dimension<float>& radius);
  // Radians.
  Dimension<float> orientation() const;
  unsigned int setOrientation(const Dimension<float>& orientation);
  // Width over height.
  float aspectRatio() const;
  unsigned int setAspectRatio(float ratio);
};

// A use of a particle class in a sequence: the class and the spread life, in seconds, spent in it.
struct JSERVER_API FxClassUse {
  FxClassUse() = default;
  FxClassUse(const FxClass& useClass, float useLife, float range = 0.0f,
             FxClass::distribution spread = FxClass::kUniform)
      : fxClass(useClass), life(useLife), lifeRange(range), lifeDistribution(spread) {}

  // The same class, and the same life, range and distribution exactly.
  bool operator==(const FxClassUse& other) const;
  bool operator!=(const FxClassUse& other) const { return !(*this == other); }

  FxClass fxClass;
  float life = 0.0f;
  float lifeRange = 0.0f;
  FxClass::distribution lifeDistribution = FxClass::kUniform;
};

class JSERVER_API FxClassSequence : public Object {
  J_KIND_MEMBERS(FxClassSequence, Object)

  // A new sequence without uses (see Database for an empty handle).
  static FxClassSequence create(const char* name, const Database& database = Database());

  unsigned int size() const;
  // The use at the position; a blank use (no class, life 0) past the end.
  FxClassUse at(unsigned int position) const;
  // Each writer stores at once: 0, or a failure for an invalid handle. A use's class may be invalid (such a
  // use gives its particles no class, and they end when they reach it).
  unsigned int clear();
  unsigned int add(const FxClassUse& use);
  // Replaces the use at the position in place; a failure, and nothing changed, at or past the end.
  unsigned int set(unsigned int position, const FxClassUse& use);
};

}  // namespace J
