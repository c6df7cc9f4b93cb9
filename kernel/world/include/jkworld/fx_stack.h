// A stand-alone holder of particles for callers that emit and draw them themselves: the atoms of one class
// sequence under its own gravity, stepped by the seconds the caller gives and written into the caller's
// dynamic model. A spring pulls the atoms only when the stack has a mover.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/fx_source.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

namespace Draw {
class DynamicModel;
}

class JtMover;

class JKWORLD_API JtFxStack {
 public:
  // Bytes of an atom that carries the second point of a poly strip after the standard record.
  static constexpr unsigned int kPolyStripAtomSize = JtFxAtom::kSize + 12;

  JtFxStack(const Maths::Vec3<float>& gravity, const JtOIDRef<JtFxClassSequence>& sequence,
            const JtOIDRef<JtMover>& mover);
  JtFxStack(const JtFxStack&) = delete;
  JtFxStack& operator=(const JtFxStack&) = delete;

  // Emits count atoms of the first use from the source through the matrix, with the emitter's velocity.
  void addFx(unsigned int count, const Maths::Matrix4f& world, const Maths::Vec3<float>& velocity,
             JtFxSource& source);
  // Emits count atoms, each from a pair of points (the first its position) and a velocity, through the
  // matrix. Refused (nothing emitted, logged) when the class's atoms have no room for the second point.
  void addPolyStrip(unsigned int count, const Maths::Matrix4f& world, const Maths::Vec3<float>* points,
                    const Maths::Vec3<float>* velocities);
  // Steps every atom by the seconds and appends the records of those drawn to the model.
  void render(Draw::DynamicModel* model, float seconds);

  unsigned int fxCount() const { return count_; }
  unsigned int atomSize() const { return atomSize_; }
  const Maths::Vec3<float>& gravity() const { return gravity_; }
  const JtOIDRef<JtMover>& mover() const { return mover_; }
  JtFxAtom atom(unsigned int i) { return JtFxAtom(atoms_.data() + static_cast<size_t>(i) * atomSize_); }

 private:
  // Room for n atoms more; false (logged) when there is none.
  bool grow(unsigned int n);
  // The first use's life for a new atom at the end; 0 when it gets none.
  uint16_t startAtom(JtFxAtom slot);

  unsigned int count_ = 0;
  Maths::Vec3<float> gravity_;
  JtProtector<JtFxClassSequence> sequence_;
  unsigned int atomSize_ = 0;
  JtOIDRef<JtMover> mover_;
  Utils::Vector<unsigned char> atoms_;
};
