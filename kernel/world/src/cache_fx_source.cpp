/*
 * Simulates particles and draws them, keeping a separate buffer of atoms for each body that shows
 * the source. A render call finds or makes the body's ParticleBuffer, steps it and draws the
 * resulting model. Within a step, emit appends new atoms at the end of the array, then update ages
 * the array in place and builds the draw records. That order matters, because update tells new
 * atoms from old ones by their position. Lives and ages count in ticks of 1/512 second.
 */
#include "jkworld/cache_fx_source.h"

#include <cmath>
#include <new>

#include "fx_records.h"
#include "jdraw/renderer.h"
#include "jkservices/game_clock.h"
#include "jkworld/cache_body.h"
#include "jkworld/mover.h"
#include "jutils/log.h"

namespace {

using JtFxRecords::FrameRounding;
using Vec3 = Maths::Vec3<float>;

const char kSourceFile[] = "kernel/world/fxclass";

void logRefusal(int line, const char* text, uint32_t count) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, kSourceFile, line, text, count);
}

// The class of a use, demanded once for each run of atoms at the same use.
class UseClasses {
 public:
  explicit UseClasses(const JtFxClassSequence* sequence) : sequence_(sequence) {}
  // The pointer holds only until a call with a different use, which replaces the pin. A use
  // without a class gives null, and that answer is kept like the others.
  JtFxClass* at(uint32_t use) {
    if (use != index_) {
      index_ = use;
      const JtOIDRef<JtFxClass>& ref = sequence_->at(use).fxClass;
      pin_ = JtProtector<JtFxClass>(ref.valid() ? ref.demand() : JtProtectorBase());
    }
    return pin_.valid() ? &*pin_ : nullptr;
  }

 private:
  const JtFxClassSequence* sequence_;
  uint32_t index_ = UINT32_MAX;
  JtProtector<JtFxClass> pin_;
};

}  // namespace

// Buffers -------------------------------------------------------------------------------------------------

ParticleBuffer::ParticleBuffer(Draw::Renderer* renderer, const JtOIDRef<JtFxSource>& source)
    : model_(renderer->createDynamicModel(Draw::kParticles, Draw::DynamicModel::kParticleFormat)), source_(source) {}

// Pins the sequence that emit and update both read through sequence_. The elapsed time is capped
// at the source's longest lifetime, so a body that was not drawn for a long while emits at most
// one such lifetime's worth of atoms when it returns.
void ParticleBuffer::step(JtBody& body, JtFxSource& source, float rate) {
  const JtOIDRef<JtFxClassSequence> sequence = source.fxClassSequence();
  sequence_ = JtProtector<JtFxClassSequence>(sequence.valid() ? sequence.demand() : JtProtectorBase());
  const Utils::Time now = JtGameClock::theGameClock().time();
  const float dt = static_cast<float>(static_cast<double>(now - lastTime_));
  lastTime_ = now;
  const float h = std::min(dt, source.maxLifetime());
  const uint32_t existing = atomCount_;
  const JtProtector<JtMover> mover(body.mover().valid() ? body.mover().demand() : JtProtectorBase());
  accumulator_ += h * rate;
  if (accumulator_ >= 1.0f) {
    // Rounding to 1/256 first lets a sum just short of a whole number count as whole: 2.999 * 256
    // rounds to 768 and gives 3 atoms, where floor alone gives 2. The accumulator may then fall
    // slightly below zero.
    const double whole = std::floor(std::nearbyint(static_cast<double>(accumulator_) * 256.0) / 256.0);
    const uint32_t room = kMostAtoms - atomCount_;
    if (whole > room) logRefusal(__LINE__, "particle emission cut to the buffer's room of %u atoms", room);
    const uint32_t n = whole < room ? static_cast<uint32_t>(whole) : room;
    Maths::Matrix4f world;
    world.setIdentity();
    Vec3 velocity(0.0f, 0.0f, 0.0f);
    if (mover.valid()) {
      velocity = mover->velocity(JtOIDRef<JtMover>());
      mover->getWorldMatrix(world);
    }
    emit(n, world, velocity, source);
    // Takes off the full demand, including what was cut for lack of room, so refused atoms are not
    // owed to later steps.
    accumulator_ -= static_cast<float>(whole);
  }
  update(h, existing, mover.valid() ? &*mover : nullptr, source);
}

// Grows the array for the worst case, fills slots from atomCount_ on and trims the rest at the
// end. The count moves only when the class accepts an atom, so a slot with zero life or a refused
// atom is cleared and used again by the next try.
void ParticleBuffer::emit(uint32_t n, const Maths::Matrix4f& world, const Vec3& velocity, JtFxSource& source) {
  if (!sequence_.valid() || sequence_->size() == 0) return;
  const JtFxClassUse& use = sequence_->at(0);
  UseClasses classes(&*sequence_);
  JtFxClass* fxClass = classes.at(0);
  if (!fxClass) return;
  try {
    atoms_.sizeTo((atomCount_ + n) * JtFxAtom::kSize);
  } catch (const std::bad_alloc&) {
    logRefusal(__LINE__, "no memory for %u more particle atoms", n);
    atoms_.sizeTo(atomCount_ * JtFxAtom::kSize);
    return;
  }
  for (uint32_t tried = 0; tried < n; ++tried) {
    JtFxAtom slot = atom(atomCount_);
    memset(slot.bytes(), 0, JtFxAtom::kSize);
    const uint16_t life = JtFxClass::generateLife(use.life, use.lifeRange, use.lifeDist);
    if (life == 0) continue;
    slot.life(life);
    source.initialiseAtom(slot, world, velocity);
    if (fxClass->initialiseAtom(slot, JtFxAtom())) ++atomCount_;
  }
  atoms_.sizeTo(atomCount_ * JtFxAtom::kSize);
}

// Compacts while it goes: read visits the atoms in order, and written, which never passes read,
// marks where the next survivor lands. An atom that expires, or whose evolveAtom fails, starts the
// next use in the sequence. After the last use it is dropped by leaving written unchanged.
void ParticleBuffer::update(float h, uint32_t existing, JtMover* mover, const JtFxSource& source) {
  if (!sequence_.valid()) return;
  const uint32_t ticks = static_cast<uint32_t>(jtFxRoundToInt(h * 512.0f));
  // With h = 0.02 the product is 10.24, so 10 ticks. A step that rounds to zero returns before the
  // model is cleared, so the previous picture stays.
  if (ticks == 0) return;
  if (model_) model_->clear();
  if (atomCount_ == 0) return;
  const Vec3 gravity = source.gravity();
  const uint32_t uses = sequence_->size();
  Vec3 emitter(0.0f, 0.0f, 0.0f);
  if (mover) mover->getWorldPosition(emitter);
  UseClasses classes(&*sequence_);
  records_.clear();
  uint32_t written = 0;
  for (uint32_t read = 0; read < atomCount_; ++read) {
    JtFxAtom in = atom(read);
    JtFxAtom out = atom(written);
    const uint32_t use = in.useIndex();
    JtFxClass* fxClass = use < uses ? classes.at(use) : nullptr;
    if (fxClass) {
      float seconds = h;
      uint32_t step = ticks;
      // Newborn atoms get a random part of the step, so those emitted together do not all advance
      // equally.
      if (read >= existing) {
        seconds = JtFxClass::generate(h / 2.0f, h / 2.0f, JtFxClass::kUniform);
        step = static_cast<uint16_t>(jtFxRoundToInt(seconds * 512.0f));
      }
      // With 30 ticks left and a step of 10 the atom goes on with 20; with exactly 10 left it
      // expires, so a stored life is never zero.
      if (step < in.life()) {
        // Until an atom has been dropped, in and out are the same slot, so these values must be
        // read before evolveAtom writes to out.
        const uint16_t life = in.life(), age = in.age(), period = in.framePeriod();
        const uint16_t colourPeriod = in.colorPeriod(), frame = in.randomFrame();
        if (fxClass->evolveAtom(seconds, in, out, JtFxRecords::forceOn(*fxClass, in, gravity, &emitter))) {
          out.life(static_cast<uint16_t>(life - step));
          out.age(static_cast<uint16_t>(age + step));
          out.useIndex(static_cast<uint16_t>(use));
          out.colorPeriod(colourPeriod);
          out.randomFrame(frame);
          out.framePeriod(JtFxRecords::framePeriodAfter(*fxClass, period, ticks, static_cast<uint16_t>(step)));
          records_.push_back(JtFxRecords::recordOf(*fxClass, out, FrameRounding::kDown, true));
          ++written;
          continue;
        }
      }
    }
    if (uses == 0 || use + 1 >= uses) continue;
    const JtFxClassUse& next = sequence_->at(use + 1);
    const uint16_t life = JtFxClass::generateLife(next.life, next.lifeRange, next.lifeDist);
    // This call may release the pin behind fxClass, which must not be used from here on.
    JtFxClass* nextClass = classes.at(use + 1);
    if (life == 0 || !nextClass) continue;
    if (out.bytes() != in.bytes()) memcpy(out.bytes(), in.bytes(), JtFxAtom::kSize);
    out.useIndex(static_cast<uint16_t>(use + 1));
    out.life(life);
    out.age(0);
    // The atom is passed as its own predecessor, so the next class gets the state the last one
    // left; emit passes an empty atom instead.
    nextClass->initialiseAtom(out, out);
    records_.push_back(JtFxRecords::recordOf(*nextClass, out, FrameRounding::kDown, true));
    ++written;
  }
  atomCount_ = written;
  atoms_.sizeTo(atomCount_ * JtFxAtom::kSize);
  if (model_ && !records_.empty()) model_->add(records_.data(), static_cast<unsigned int>(records_.size()));
}

// The renderable -----------------------------------------------------------------------------------------

CacheFxSourceCuboid::CacheFxSourceCuboid(JtGeomCache* cache, JtFxSource* source)
    : CacheGeom(cache, source->JtStorableBase::self()), source_(source->JtStorableBase::self().demand()) {
  // Forced, because a source without a texture would match the still empty shaderTexture_ and
  // leave shader_ unset.
  refreshShader(true);
}

CacheFxSourceCuboid::~CacheFxSourceCuboid() {
  for (auto& entry : buffers_) delete entry.second;
  buffers_.clear();
  shaderTexture_ = JtOIDRef<JtTexture>();
  shader_ = nullptr;
}

ParticleBuffer* CacheFxSourceCuboid::buffer(const JtBody& body) const {
  const auto found = buffers_.find(body.JtStorableBase::self());
  return found == buffers_.end() ? nullptr : found->second;
}

// The first class of the sequence supplies texture and blending for the whole buffer, whatever use
// its atoms have reached.
void CacheFxSourceCuboid::refreshShader(bool force) {
  JtOIDRef<JtTexture> texture;
  bool additive = false;
  const JtOIDRef<JtFxClassSequence> sequenceRef = source_->fxClassSequence();
  const JtProtector<JtFxClassSequence> sequence(sequenceRef.valid() ? sequenceRef.demand() : JtProtectorBase());
  if (sequence.valid() && sequence->size() > 0 && sequence->at(0).fxClass.valid()) {
    const JtProtector<JtFxClass> first(sequence->at(0).fxClass.demand());
    if (first.valid()) {
      texture = first->texture();
      additive = first->blend();
    }
  }
  if (!force && texture == shaderTexture_) return;
  const JtProtector<JtTexture> pinned(texture.valid() ? texture.demand() : JtProtectorBase());
  shader_ = new CacheShader(nullptr, pinned.valid() ? &*pinned : nullptr, nullptr, cache_, additive, false, false);
  shader_->shader()->setStageState(0, Draw::ShaderStage::State(3));
  shaderTexture_ = texture;
}

void CacheFxSourceCuboid::render(CacheBody* renderable, unsigned int, const JtFadeData*, bool) {
  JtBody& body = *renderable->body();
  ParticleBuffer*& buffer = buffers_[body.JtStorableBase::self()];
  if (!buffer) buffer = new ParticleBuffer(cache_->renderer(), source_->JtStorableBase::self());
  const float rate = jtIsExactly<JtFxInstance>(body) ? static_cast<JtFxInstance&>(body).generationRate()
                                                     : source_->generationRate();
  buffer->step(body, *source_, rate);
  if (buffer->atomCount() == 0 || !buffer->model()) return;
  refreshShader(false);
  Draw::Shader* drawShader = shader_->startRendering(renderable, nullptr);
  Draw::Renderer* renderer = cache_->renderer();
  // Emission already applied the mover's world matrix, so the body's model matrix is taken off for
  // the draw. The push afterwards restores the stack depth.
  renderer->popMatrix(Draw::kModelMatrix);
  buffer->model()->setBounds(body.sweepBox());
  renderer->drawDynamicModel(buffer->model(), drawShader, nullptr, nullptr, renderable);
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  shader_->endRendering(nullptr);
}

void CacheFxSourceCuboid::bodyRemoved(CacheBody* renderable) {
  const auto found = buffers_.find(renderable->body()->JtStorableBase::self());
  if (found == buffers_.end()) return;
  delete found->second;
  buffers_.erase(found);
}

CacheGeom* JtFxSourceCuboid::createRenderable(JtGeomCache* cache) { return new CacheFxSourceCuboid(cache, this); }
