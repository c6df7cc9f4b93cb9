// Particle classes and their sequences: how one particle of an effect looks and moves (colours, a frame grid
// in a texture, mass, drag, spring, growth and spin), and the ordered class uses a particle lives through.
// Particles are plain 52-byte records in byte arrays, read and written in place through JtFxAtom; all their
// randomness comes from one process-wide generator.
#pragma once

#include <cstdint>
#include <cstring>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/texture.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

// The conversions of the particle code from float to a 32-bit integer: NaN and values outside the 32-bit
// range give 0x80000000, as the processor's conversions do.
JKWORLD_API int32_t jtFxRoundToInt(float value);
JKWORLD_API int32_t jtFxTruncateToInt(float value);
// Seconds as life ticks of 1/512 second: the low 16 bits of the nearest integer.
JKWORLD_API uint16_t jtFxTicks(float seconds);

// One particle record in a byte array: position, velocity, the 16-bit counters and the radius and orientation
// with their rates. A view: it holds the record's address, never the record.
class JKWORLD_API JtFxAtom {
 public:
  static constexpr unsigned int kSize = 52;

  explicit JtFxAtom(unsigned char* bytes = nullptr) : bytes_(bytes) {}
  bool valid() const { return bytes_ != nullptr; }
  unsigned char* bytes() const { return bytes_; }

  Maths::Vec3<float> position() const { return vec3At(kPosition); }
  void position(const Maths::Vec3<float>& value) { putVec3(kPosition, value); }
  Maths::Vec3<float> velocity() const { return vec3At(kVelocity); }
  void velocity(const Maths::Vec3<float>& value) { putVec3(kVelocity, value); }
  uint16_t age() const { return at<uint16_t>(kAge); }
  void age(uint16_t value) { put(kAge, value); }
  uint16_t life() const { return at<uint16_t>(kLife); }
  void life(uint16_t value) { put(kLife, value); }
  uint16_t colorPeriod() const { return at<uint16_t>(kColorPeriod); }
  void colorPeriod(uint16_t value) { put(kColorPeriod, value); }
  uint16_t framePeriod() const { return at<uint16_t>(kFramePeriod); }
  void framePeriod(uint16_t value) { put(kFramePeriod, value); }
  uint16_t useIndex() const { return at<uint16_t>(kUseIndex); }
  void useIndex(uint16_t value) { put(kUseIndex, value); }
  uint16_t randomFrame() const { return at<uint16_t>(kRandomFrame); }
  void randomFrame(uint16_t value) { put(kRandomFrame, value); }
  float radius() const { return at<float>(kRadius); }
  void radius(float value) { put(kRadius, value); }
  float radiusDelta() const { return at<float>(kRadiusDelta); }
  void radiusDelta(float value) { put(kRadiusDelta, value); }
  float orientation() const { return at<float>(kOrientation); }
  void orientation(float value) { put(kOrientation, value); }
  float orientationDelta() const { return at<float>(kOrientationDelta); }
  void orientationDelta(float value) { put(kOrientationDelta, value); }

 private:
  enum Offset : unsigned int {
    kPosition = 0,
    kVelocity = 12,
    kAge = 24,
    kLife = 26,
    kColorPeriod = 28,
    kFramePeriod = 30,
    kUseIndex = 32,
    kRandomFrame = 34,
    kRadius = 36,
    kRadiusDelta = 40,
    kOrientation = 44,
    kOrientationDelta = 48,
  };

  template <class T>
  T at(unsigned int offset) const {
    T value;
    memcpy(&value, bytes_ + offset, sizeof value);
    return value;
  }
  template <class T>
  void put(unsigned int offset, T value) {
    memcpy(bytes_ + offset, &value, sizeof value);
  }
  Maths::Vec3<float> vec3At(unsigned int offset) const {
    return Maths::Vec3<float>(at<float>(offset), at<float>(offset + 4), at<float>(offset + 8));
  }
  void putVec3(unsigned int offset, const Maths::Vec3<float>& value) {
    put(offset, value.x);
    put(offset + 4, value.y);
    put(offset + 8, value.z);
  }

  unsigned char* bytes_;
};

class JKWORLD_API JtFxClass : public JtKnowable<JtFxClass> {
  JT_WORLD_ABSTRACT_MEMBERS(JtFxClass, 445)

 public:
  // How a value is spread around its mean: evenly over the range, normally with the range as deviation;
  // any other value spreads nothing.
  enum distribution : uint32_t { kUniform = 0, kGaussian = 1 };
  // The shape of a colour or frame loop.
  enum loopInterpType : uint32_t { kSawtooth = 0, kTriangle = 1, kRandom = 2 };
  // Loops per life, or per 128 ticks.
  enum loopCountType : uint32_t { kCount = 0, kFrequency = 1 };

  // A new stored class: white, one frame, mass 1, no drag.
  JtFxClass();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClass(JtRegBlank* blank);
  JtFxClass(const JtFxClass& other) = default;
  JtFxClass& operator=(const JtFxClass& other) = default;
  ~JtFxClass() override = default;

  // Sets the colour and frame periods of an atom whose age and life are set; a parent when the atom changes
  // class. False when the atom is not to be made.
  virtual bool initialiseAtom(JtFxAtom atom, JtFxAtom parent);
  virtual unsigned int atomSize() const = 0;
  // Moves the atom in by dt seconds under the force into out (which may be the same record); false when the
  // atom ends.
  virtual bool evolveAtom(float dt, JtFxAtom in, JtFxAtom out, const Maths::Vec3<float>& force) = 0;

  // The generators over the process-wide random numbers. The value spread by the range.
  static float generate(float value, float range, distribution spread);
  // A value from low to high inclusive (high may be below low).
  static uint16_t generate(uint16_t low, uint16_t high);
  // A spread life in ticks; 0 when it is negative.
  static uint16_t generateLife(float life, float range, distribution spread);
  // Per axis, x first.
  static Maths::Vec3<float> generate(const Maths::Vec3<float>& value, const Maths::Vec3<float>& range,
                                     const distribution spread[3]);

  bool blend() const { return blend_; }
  bool collide() const { return collide_; }
  float restitution() const { return restitution_; }
  float mass() const { return mass_; }
  float invMass() const { return invMass_; }
  float invColumns() const { return invColumns_; }
  float uScale() const { return uScale_; }
  float vScale() const { return vScale_; }
  float colorLoop() const { return colorLoop_; }
  float frameLoop() const { return frameLoop_; }
  uint16_t startFrame() const { return startFrame_; }
  uint16_t endFrame() const { return endFrame_; }
  uint32_t rows() const { return rows_; }
  uint32_t columns() const { return columns_; }
  loopInterpType colorInterpType() const { return colorInterp_; }
  loopCountType colorCountType() const { return colorCount_; }
  loopInterpType frameInterpType() const { return frameInterp_; }
  loopCountType frameCountType() const { return frameCount_; }
  const Maths::Vec4<float>& startColor() const { return startColor_; }
  const Maths::Vec4<float>& endColor() const { return endColor_; }
  Maths::Vec2<float> origin() const { return origin_; }
  Maths::Vec2<float> extent() const { return extent_; }
  const JtOIDRef<JtTexture>& texture() const { return texture_; }
  float resist1() const { return resist1_; }
  float resist2() const { return resist2_; }
  float springStiffness() const { return springStiffness_; }

  // Each setter marks the class modified and gives 0; mass also sets the inverse mass, and the grid's
  // setters recompute the cell size.
  unsigned int blend(bool on);
  unsigned int collide(bool on);
  unsigned int restitution(float value);
  unsigned int mass(float value);
  unsigned int colorLoop(float loops);
  unsigned int frameLoop(float loops);
  unsigned int startFrame(uint16_t frame);
  unsigned int endFrame(uint16_t frame);
  unsigned int rows(uint32_t count);
  unsigned int columns(uint32_t count);
  unsigned int colorInterpType(loopInterpType type);
  unsigned int colorCountType(loopCountType type);
  unsigned int frameInterpType(loopInterpType type);
  unsigned int frameCountType(loopCountType type);
  unsigned int startColor(const Maths::Vec4<float>& colour);
  unsigned int endColor(const Maths::Vec4<float>& colour);
  unsigned int origin(const Maths::Vec2<float>& corner);
  unsigned int extent(const Maths::Vec2<float>& size);
  unsigned int texture(const JtOIDRef<JtTexture>& value);
  unsigned int resist1(float coefficient);
  unsigned int resist2(float coefficient);
  unsigned int springStiffness(float stiffness);

 private:
  template <class T>
  unsigned int store(T& field, const T& value);
  // The cell size of the frame grid.
  unsigned int recal();

  bool blend_ = false;
  bool collide_ = false;
  float restitution_ = 0.4f;
  float mass_ = 1.0f;
  float invMass_ = 1.0f;
  float invColumns_ = 1.0f;
  float uScale_ = 1.0f;
  float vScale_ = 1.0f;
  float colorLoop_ = 1.0f;
  float frameLoop_ = 1.0f;
  uint16_t startFrame_ = 0;
  uint16_t endFrame_ = 0;
  uint32_t rows_ = 1;
  uint32_t columns_ = 1;
  loopInterpType colorInterp_ = kSawtooth;
  loopCountType colorCount_ = kCount;
  loopInterpType frameInterp_ = kSawtooth;
  loopCountType frameCount_ = kCount;
  Maths::Vec4<float> startColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Maths::Vec4<float> endColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Maths::Vec2<float> origin_{0.0f, 0.0f};
  Maths::Vec2<float> extent_{1.0f, 1.0f};
  JtOIDRef<JtTexture> texture_;
  float resist1_ = 0.0f;
  float resist2_ = 0.0f;
  float springStiffness_ = 0.0f;
};

// The class of this system: particles with a spread radius and orientation that grow and spin.
class JKWORLD_API JtFxClassParticle : public JtFxClass {
  JT_WORLD_IMAGE_MEMBERS(JtFxClassParticle, 43165)

 public:
  // A new stored class: radius 1, nothing spread, aspect ratio 1.
  JtFxClassParticle();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClassParticle(JtRegBlank* blank);
  JtFxClassParticle(const JtFxClassParticle& other) = default;
  JtFxClassParticle& operator=(const JtFxClassParticle& other) = default;
  ~JtFxClassParticle() override = default;

  JtOIDRef<JtFxClassParticle> self() const { return JtOIDRef<JtFxClassParticle>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // A new atom takes a spread radius and orientation (false for a radius not above 0); an atom changing
  // class keeps its parent's.
  bool initialiseAtom(JtFxAtom atom, JtFxAtom parent) override;
  unsigned int atomSize() const override { return JtFxAtom::kSize; }
  // Drag, force and the rates in single precision; false once the radius is negative.
  bool evolveAtom(float dt, JtFxAtom in, JtFxAtom out, const Maths::Vec3<float>& force) override;

  float radiusInit() const { return radiusInit_; }
  float radiusRange() const { return radiusRange_; }
  distribution radiusDist() const { return radiusDist_; }
  float radiusDelta() const { return radiusDelta_; }
  float radiusDeltaRange() const { return radiusDeltaRange_; }
  distribution radiusDeltaDist() const { return radiusDeltaDist_; }
  float oriInit() const { return oriInit_; }
  float oriRange() const { return oriRange_; }
  distribution oriDist() const { return oriDist_; }
  float oriDelta() const { return oriDelta_; }
  float oriDeltaRange() const { return oriDeltaRange_; }
  distribution oriDeltaDist() const { return oriDeltaDist_; }
  float aspectRatio() const { return aspectRatio_; }

  // Each setter marks the class modified and gives 0.
  unsigned int radiusInit(float value);
  unsigned int radiusRange(float value);
  unsigned int radiusDist(distribution value);
  unsigned int radiusDelta(float value);
  unsigned int radiusDeltaRange(float value);
  unsigned int radiusDeltaDist(distribution value);
  unsigned int oriInit(float value);
  unsigned int oriRange(float value);
  unsigned int oriDist(distribution value);
  unsigned int oriDelta(float value);
  unsigned int oriDeltaRange(float value);
  unsigned int oriDeltaDist(distribution value);
  unsigned int aspectRatio(float value);

 private:
  template <class T>
  unsigned int store(T& field, const T& value);

  float radiusInit_ = 1.0f;
  float radiusRange_ = 0.0f;
  distribution radiusDist_ = kUniform;
  float radiusDelta_ = 0.0f;
  float radiusDeltaRange_ = 0.0f;
  distribution radiusDeltaDist_ = kUniform;
  float oriInit_ = 0.0f;
  float oriRange_ = 0.0f;
  distribution oriDist_ = kUniform;
  float oriDelta_ = 0.0f;
  float oriDeltaRange_ = 0.0f;
  distribution oriDeltaDist_ = kUniform;
  float aspectRatio_ = 1.0f;
};

// A use of a particle class in a sequence: the class and the spread life spent in it.
struct JKWORLD_API JtFxClassUse {
  JtFxClassUse() = default;
  JtFxClassUse(const JtOIDRef<JtFxClass>& useClass, float useLife)
      : fxClass(useClass), life(useLife) {}
  JtFxClassUse(const JtOIDRef<JtFxClass>& useClass, float useLife, float range, JtFxClass::distribution spread)
      : fxClass(useClass), life(useLife), lifeRange(range), lifeDist(spread) {}
  bool operator==(const JtFxClassUse& other) const {
    return fxClass == other.fxClass && life == other.life && lifeRange == other.lifeRange &&
           lifeDist == other.lifeDist;
  }

  JtOIDRef<JtFxClass> fxClass;
  float life = 0.0f;
  float lifeRange = 0.0f;
  JtFxClass::distribution lifeDist = JtFxClass::kUniform;
};

class JKWORLD_API JtFxClassSequence : public JtKnowable<JtFxClassSequence> {
  JT_WORLD_PACKED_MEMBERS(JtFxClassSequence, 515)

 public:
  // A new stored object.
  JtFxClassSequence();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClassSequence(JtRegBlank* blank);
  JtFxClassSequence(const JtFxClassSequence& other) = default;
  JtFxClassSequence& operator=(const JtFxClassSequence& other) = default;
  ~JtFxClassSequence() override = default;

  // A sequence of copies of the uses, or of one use.
  explicit JtFxClassSequence(const Utils::Vector<JtFxClassUse>& uses);
  explicit JtFxClassSequence(const JtFxClassUse& use);

  const Utils::Vector<JtFxClassUse>& get() const { return uses_; }
  // The i-th use; a blank use for an index out of range.
  const JtFxClassUse& at(unsigned int i) const;
  unsigned int size() const { return uses_.count(); }

  // Each writer marks the sequence modified and gives 0; replacing a use at or past the end changes
  // nothing and is logged.
  unsigned int set(const Utils::Vector<JtFxClassUse>& uses);
  unsigned int set(unsigned int i, const JtFxClassUse& use);
  unsigned int add(const JtFxClassUse& use);
  unsigned int clear();

 private:
  Utils::Vector<JtFxClassUse> uses_;
};
