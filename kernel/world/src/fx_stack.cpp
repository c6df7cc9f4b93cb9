/*
 * Keeps particles as raw records of atomSize_ bytes in one packed buffer and steps them on the
 * CPU. The add methods grow the buffer, fill slots at count_ and trim what was refused; render
 * then ages and moves the atoms, hands them to the next use of the sequence when a use ends,
 * closes the gaps and passes vertex records to the model. The record size comes from the first
 * use's class, and later uses work in slots of that size.
 */
#include "jkworld/fx_stack.h"

#include <cmath>
#include <new>
#include <vector>

#include "fx_records.h"
#include "jdraw/dynamic_model.h"
#include "jkworld/mover.h"
#include "jutils/log.h"

namespace {

using JtFxRecords::FrameRounding;
using Vec3 = Maths::Vec3<float>;

const char kSourceFile[] = "kernel/world/fxclass";
// The most atoms a stack holds.
constexpr unsigned int kMostAtoms = 1u << 18;

template <class... Values>
void logRefusal(int line, const char* format, Values... values) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, kSourceFile, line, format, values...);
}

Vec3 row(const Maths::Matrix4f& m, unsigned int i) { return Vec3(m[i].x, m[i].y, m[i].z); }
Vec3 turned(const Vec3& v, const Maths::Matrix4f& m) { return row(m, 0) * v.x + row(m, 1) * v.y + row(m, 2) * v.z; }
Vec3 placed(const Vec3& p, const Maths::Matrix4f& m) { return turned(p, m) + row(m, 3); }

JtProtector<JtFxClass> classOfUse(const JtFxClassSequence& sequence, unsigned int use) {
  const JtOIDRef<JtFxClass>& ref = sequence.at(use).fxClass;
  return JtProtector<JtFxClass>(ref.valid() ? ref.demand() : JtProtectorBase());
}

}  // namespace

JtFxStack::JtFxStack(const Maths::Vec3<float>& gravity, const JtOIDRef<JtFxClassSequence>& sequence,
                     const JtOIDRef<JtMover>& mover)
    : gravity_(gravity),
      sequence_(sequence.valid() ? sequence.demand() : JtProtectorBase()),
      mover_(mover) {
  if (!sequence_.valid() || sequence_->size() == 0) return;
  const JtProtector<JtFxClass> first = classOfUse(*sequence_, 0);
  if (first.valid()) atomSize_ = first->atomSize();
}

bool JtFxStack::grow(unsigned int n) {
  if (atomSize_ == 0 || !sequence_.valid() || sequence_->size() == 0) return false;
  // Compared by subtraction so that a huge n cannot wrap the sum: with 262000 atoms held there is
  // room for 144 more. A request that does not fit is refused whole.
  if (n > kMostAtoms - count_) {
    logRefusal(__LINE__, "no room in the particle stack for %u more atoms", n);
    return false;
  }
  try {
    atoms_.sizeTo((count_ + n) * atomSize_);
  } catch (const std::bad_alloc&) {
    logRefusal(__LINE__, "no memory for %u more particle atoms", n);
    return false;
  }
  return true;
}

// Clears the slot first because it may hold leftovers of an atom refused before; the zeros also
// stand for age 0 and the first use. The caller must skip the slot when the life returned is 0.
uint16_t JtFxStack::startAtom(JtFxAtom slot) {
  memset(slot.bytes(), 0, atomSize_);
  const JtFxClassUse& use = sequence_->at(0);
  const uint16_t life = JtFxClass::generateLife(use.life, use.lifeRange, use.lifeDist);
  slot.life(life);
  return life;
}

void JtFxStack::addFx(unsigned int n, const Maths::Matrix4f& world, const Maths::Vec3<float>& velocity,
                      JtFxSource& source) {
  if (!grow(n)) return;
  for (unsigned int tried = 0; tried < n; ++tried) {
    // A refused atom leaves count_ alone, so the next try reuses its slot: 10 tries with 3
    // refusals add 7 atoms, and the last sizeTo drops the 3 spare slots.
    JtFxAtom slot = atom(count_);
    if (startAtom(slot) == 0) continue;
    source.initialiseAtom(slot, world, velocity);
    // The life has to be set by now, as the class works out its loop periods from it.
    const JtProtector<JtFxClass> fxClass = classOfUse(*sequence_, 0);
    if (fxClass.valid() && fxClass->initialiseAtom(slot, JtFxAtom())) ++count_;
  }
  atoms_.sizeTo(count_ * atomSize_);
}

void JtFxStack::addPolyStrip(unsigned int n, const Maths::Matrix4f& world, const Maths::Vec3<float>* points,
                             const Maths::Vec3<float>* velocities) {
  // The second end of a strip lies behind the base atom, in bytes a smaller slot does not have.
  if (atomSize_ < kPolyStripAtomSize) {
    logRefusal(__LINE__, "poly strips need atoms of %u bytes; the class's have %u", kPolyStripAtomSize, atomSize_);
    return;
  }
  if (!grow(n)) return;
  const JtProtector<JtFxClass> fxClass = classOfUse(*sequence_, 0);
  for (unsigned int i = 0; i < n; ++i) {
    JtFxAtom slot = atom(count_);
    if (startAtom(slot) == 0) continue;
    // Each atom takes two points and one velocity, so points must hold 2n entries.
    slot.position(placed(points[2 * i], world));
    const Vec3 second = placed(points[2 * i + 1], world);
    const float ends[3] = {second.x, second.y, second.z};
    memcpy(slot.bytes() + JtFxAtom::kSize, ends, sizeof ends);
    const Vec3& v = velocities[i];
    const bool still = std::fabs(v.x) <= 0.001f && std::fabs(v.y) <= 0.001f && std::fabs(v.z) <= 0.001f;
    slot.velocity(still ? v : turned(v, world));
    if (fxClass.valid() && fxClass->initialiseAtom(slot, JtFxAtom())) ++count_;
  }
  atoms_.sizeTo(count_ * atomSize_);
}

void JtFxStack::render(Draw::DynamicModel* model, float seconds) {
  if (!sequence_.valid() || count_ == 0) return;
  const uint32_t ticks = static_cast<uint16_t>(jtFxRoundToInt(seconds * 128.0f));
  const unsigned int uses = sequence_->size();
  const JtProtector<JtMover> mover(mover_.valid() ? mover_.demand() : JtProtectorBase());
  Vec3 emitter(0.0f, 0.0f, 0.0f);
  if (mover.valid()) mover->getWorldPosition(emitter);
  std::vector<ParticleVertex> records;
  unsigned int written = 0;
  // No use index has this value, so the first atom loads its class; after that it is fetched again
  // just when the use changes between neighbouring atoms.
  unsigned int runUse = UINT32_MAX;
  JtProtector<JtFxClass> fxClass;
  for (unsigned int read = 0; read < count_; ++read) {
    JtFxAtom in = atom(read);
    JtFxAtom out = atom(written);
    const unsigned int use = in.useIndex();
    if (use != runUse && use < uses) {
      runUse = use;
      fxClass = classOfUse(*sequence_, use);
    }
    const bool current = use < uses && fxClass.valid();
    // A step that rounds to 0 ticks, such as 0.003 s at 0.384 ticks, moves and ages nothing, but
    // the atom is still packed down and drawn.
    if (current && ticks == 0) {
      if (out.bytes() != in.bytes()) memmove(out.bytes(), in.bytes(), atomSize_);
    } else if (!current || ticks >= in.life() ||
               !fxClass->evolveAtom(seconds, in, out,
                                    JtFxRecords::forceOn(*fxClass, in, gravity_, mover.valid() ? &emitter : nullptr))) {
      // The use is over by age, for want of a class or because evolveAtom said so. After the last
      // use, or if the next one draws no life or has no class, the atom is dropped by not
      // advancing written.
      if (uses == 0 || use + 1 >= uses) continue;
      const JtFxClassUse& next = sequence_->at(use + 1);
      const uint16_t life = JtFxClass::generateLife(next.life, next.lifeRange, next.lifeDist);
      const JtProtector<JtFxClass> nextClass = classOfUse(*sequence_, use + 1);
      if (life == 0 || !nextClass.valid()) continue;
      if (out.bytes() != in.bytes()) memmove(out.bytes(), in.bytes(), atomSize_);
      out.useIndex(static_cast<uint16_t>(use + 1));
      out.life(life);
      out.age(0);
      // The atom is its own parent here, so a particle keeps its radius and orientation and draws
      // new rates for them. It gets no vertex record in this call.
      nextClass->initialiseAtom(out, out);
      ++written;
      continue;
    } else {
      // The particle class's evolveAtom does not write these fields of out, so they are carried
      // over here; bytes behind the base atom follow by memmove.
      const uint16_t life = in.life(), age = in.age(), period = in.framePeriod();
      const uint16_t colourPeriod = in.colorPeriod(), frame = in.randomFrame();
      if (out.bytes() != in.bytes() && atomSize_ > JtFxAtom::kSize)
        memmove(out.bytes() + JtFxAtom::kSize, in.bytes() + JtFxAtom::kSize, atomSize_ - JtFxAtom::kSize);
      out.life(static_cast<uint16_t>(life - ticks));
      out.age(static_cast<uint16_t>(age + ticks));
      out.useIndex(static_cast<uint16_t>(use));
      out.colorPeriod(colourPeriod);
      out.randomFrame(frame);
      out.framePeriod(JtFxRecords::framePeriodAfter(*fxClass, period, ticks, static_cast<uint16_t>(ticks)));
    }
    records.push_back(JtFxRecords::recordOf(*fxClass, out, FrameRounding::kNearest,
                                            jtIsExactly<JtFxClassParticle>(*fxClass)));
    ++written;
  }
  count_ = written;
  atoms_.sizeTo(count_ * atomSize_);
  // With a null model the atoms have still been stepped.
  if (model && !records.empty()) model->add(records.data(), static_cast<unsigned int>(records.size()));
}
