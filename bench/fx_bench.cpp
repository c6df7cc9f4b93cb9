// A frame's step of about 10^5 particle atoms: a particle buffer of a cuboid source whose atoms pass through
// two class uses under gravity, drag and the spring towards their emitter, with colour and frame animation,
// every survivor written as a particle record into the buffer's dynamic model over the recording driver;
// against a plain structure-of-arrays loop doing the same arithmetic (emission, motion, passage to the next
// use, colour and frame cell of each record, the records copied out). The game clock moves by 1/60 s a
// frame, and the emission rate keeps the count steady; the counter is atoms stepped per millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jdraw/renderer.h"
#include "jkservices/game_clock.h"
#include "jkworld/cache_fx_source.h"
#include "jkworld/fx_source.h"
#include "jkworld/fxclass.h"
#include "jkworld/mover.h"
#include "jmaths/color.h"
#include "jsys/config.h"

namespace {

using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// Steps the same particle system through the kit's buffer and through a plain loop, and reports
// the throughput of both. The constants and the two class descriptions feed both sides, so a
// change to them reaches both at once. One templated runner brings either side to a steady count
// untimed, then times its step, which returns the number of atoms left. In the plain loop a step
// emits new atoms behind the existing ones, then moves, passes on or drops each atom while closing
// the gaps in place and writing a record for each one kept.
constexpr uint32_t kAtoms = 100000;
constexpr float kUseLife = 1.0f;
// An atom lives through two uses of one second, so 100000 / 2 = 50000 atoms a second hold the
// count near kAtoms.
constexpr float kRate = kAtoms / (2.0f * kUseLife);
constexpr double kFrame = 1.0 / 60.0;
// 180 frames are three seconds, longer than the two seconds an atom lives, so births and deaths
// balance before timing starts.
constexpr unsigned int kWarmFrames = 180;
// Ages and lives are counted in 1/512 s in 16 bits, which leaves room for just under 128 seconds.
constexpr float kTicksPerSecond = 512.0f;

// What both sides animate: two uses of a class each, seen by the plain loop through these values.
struct ClassValues {
  float mass;
  float resist1;
  float resist2;
  float spring;
  Vec4 startColour;
  Vec4 endColour;
  float colourLoops;
  uint16_t startFrame;
  uint16_t endFrame;
  float frameLoops;
  uint32_t columns;
  uint32_t rows;
};

// The index is the number of the use: an atom starts with the first entry and passes to the
// second. The kit's sequence is filled in the same order.
const ClassValues kClasses[2] = {
    {1.0f, 0.1f, 0.05f, 0.5f, Vec4(1, 0.8f, 0.2f, 1), Vec4(1, 0.2f, 0, 0.5f), 1.0f, 0, 15, 2.0f, 4, 4},
    {2.0f, 0.2f, 0.02f, 0.25f, Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0.1f, 0.1f, 0.1f, 0), 2.0f, 3, 0, 1.0f, 4, 4},
};
const Vec3 kGravity(0.0f, -9.8f, 0.0f);
const Vec3 kEmitterAt(10.0f, 20.0f, 30.0f);
const Vec3 kVelocity(0.0f, 4.0f, 0.0f);
const Vec3 kVelocityRange(1.0f, 1.0f, 1.0f);
const Vec3 kLocationRange(0.5f, 0.5f, 0.5f);

JtProtector<JtFxClassParticle> particleClass(const ClassValues& values) {
  JtProtector<JtFxClassParticle> made(new JtFxClassParticle);
  made->mass(values.mass);
  made->resist1(values.resist1);
  made->resist2(values.resist2);
  made->springStiffness(values.spring);
  made->startColor(values.startColour);
  made->endColor(values.endColour);
  made->colorLoop(values.colourLoops);
  made->startFrame(values.startFrame);
  made->endFrame(values.endFrame);
  made->frameLoop(values.frameLoops);
  made->columns(values.columns);
  made->rows(values.rows);
  // These two rates are not part of ClassValues; the plain loop repeats them as literals in emit,
  // and the two places must agree.
  made->radiusDelta(0.25f);
  made->oriDelta(1.0f);
  return made;
}

// The kit's step is passed no duration, so the clock moves before it. The plain loop takes kFrame
// directly, but its frames make this call too, and both timings carry its cost.
void stepClock() { JtGameClock::theGameClock().step(Utils::Time(kFrame)); }

// The kit's side: the buffer of one instance on a mover, drawn into a dynamic model of the recording driver.
class KitParticles {
 public:
  KitParticles() {
    // The setting and the reset of the recorder come before the renderer is created on the
    // recording driver.
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    DisplayRecorder::Recorder::theRecorder().reset();
    renderer_ = Draw::Renderer::create(nullptr, "Bench", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
    for (const ClassValues& values : kClasses) {
      classes_.push_back(particleClass(values));
      sequence_->add(JtFxClassUse(classes_.back()->JtStorableBase::self(), kUseLife));
    }
    source_->velocity(kVelocity);
    source_->velocityRange(kVelocityRange);
    source_->locationRange(kLocationRange);
    source_->gravity(kGravity);
    source_->generationRate(kRate);
    mover_->position(JtOIDRef<JtMover>(), kEmitterAt);
    mover_->upToDate();
    buffer_ = std::make_unique<ParticleBuffer>(renderer_.get(), JtOIDRef<JtFxSource>(source_->JtStorableBase::self()));
  }
  uint32_t step() {
    buffer_->step(*instance_, *source_, kRate);
    return buffer_->atomCount();
  }
  // Asked before timing, so that a run without a renderer or a model is reported as an error and
  // yields no figures.
  bool drawing() const { return renderer_ && buffer_->model(); }

 private:
  // The order of the members matters: the initialisers of source_ and instance_ use sequence_,
  // mover_ and source_, which must already exist. buffer_ comes last and is destroyed first, while
  // the renderer whose plain pointer it was given is still alive.
  Utils::Ref<Draw::Renderer> renderer_;
  JtProtector<JtFxClassSequence> sequence_{new JtFxClassSequence};
  std::vector<JtProtector<JtFxClassParticle>> classes_;
  JtProtector<JtFxSourceCuboid> source_{new JtFxSourceCuboid(sequence_->JtStorableBase::self())};
  JtProtector<JtMover> mover_{new JtMover};
  JtProtector<JtFxInstance> instance_{new JtFxInstance(mover_->self(), source_->JtStorableBase::self())};
  std::unique_ptr<ParticleBuffer> buffer_;
};

// The plain loop's atoms, one array per field.
struct PlainAtoms {
  std::vector<float> px, py, pz, vx, vy, vz, radius, radiusDelta, orientation, orientationDelta;
  std::vector<uint16_t> age, life, colourPeriod, framePeriod, use;

  size_t size() const { return px.size(); }
  // A new field has to be added here, in move and in emit or start; otherwise its array gets out
  // of step with the others or keeps the value of another atom.
  void resize(size_t n) {
    for (std::vector<float>* field : {&px, &py, &pz, &vx, &vy, &vz, &radius, &radiusDelta, &orientation,
                                      &orientationDelta})
      field->resize(n);
    for (std::vector<uint16_t>* field : {&age, &life, &colourPeriod, &framePeriod, &use}) field->resize(n);
  }
  void move(size_t from, size_t to) {
    px[to] = px[from], py[to] = py[from], pz[to] = pz[from];
    vx[to] = vx[from], vy[to] = vy[from], vz[to] = vz[from];
    radius[to] = radius[from], radiusDelta[to] = radiusDelta[from];
    orientation[to] = orientation[from], orientationDelta[to] = orientationDelta[from];
    age[to] = age[from], life[to] = life[from], colourPeriod[to] = colourPeriod[from];
    framePeriod[to] = framePeriod[from], use[to] = use[from];
  }
};

uint16_t ticksOf(float seconds) { return static_cast<uint16_t>(std::lround(seconds * kTicksPerSecond)); }

// The length of one loop in ticks: a life of 512 with 2 loops gives 256. The loops must be above
// zero, and the result must not round to 0, because recordOf divides by it.
uint16_t periodOf(unsigned int lifeTicks, float loops) {
  return static_cast<uint16_t>(std::lround(static_cast<float>(lifeTicks) / loops));
}

float fraction(float value) { return value - std::floor(value); }

// The plain loop: the same emission, motion, passage and records as the buffer, on flat arrays.
class PlainParticles {
 public:
  uint32_t step() {
    const float h = static_cast<float>(kFrame);
    // Taken before the emission, so that update can tell the atoms born in this frame by their
    // index.
    const size_t existing = atoms_.size();
    // A frame is due 833.33 atoms. The whole part is emitted and the rest carried over, so frames
    // bring 833 or 834 and the mean rate is kept.
    accumulator_ += h * kRate;
    const float whole = std::floor(accumulator_);
    emit(static_cast<size_t>(whole));
    accumulator_ -= whole;
    update(h, existing);
    return static_cast<uint32_t>(atoms_.size());
  }

 private:
  void emit(size_t n) {
    const size_t first = atoms_.size();
    atoms_.resize(first + n);
    for (size_t i = first; i < first + n; ++i) {
      atoms_.px[i] = kEmitterAt.x + kLocationRange.x * spread(random_);
      atoms_.py[i] = kEmitterAt.y + kLocationRange.y * spread(random_);
      atoms_.pz[i] = kEmitterAt.z + kLocationRange.z * spread(random_);
      atoms_.vx[i] = kVelocity.x + kVelocityRange.x * spread(random_);
      atoms_.vy[i] = kVelocity.y + kVelocityRange.y * spread(random_);
      atoms_.vz[i] = kVelocity.z + kVelocityRange.z * spread(random_);
      atoms_.radius[i] = 1.0f;
      atoms_.radiusDelta[i] = 0.25f;
      atoms_.orientation[i] = 0.0f;
      atoms_.orientationDelta[i] = 1.0f;
      // Fills the remaining fields: use, life, age and the two periods.
      start(i, 0);
    }
  }
  // The atom begins the use: a new life, age 0 and the loop periods of the use's class.
  void start(size_t i, uint16_t use) {
    const uint16_t life = ticksOf(kUseLife);
    atoms_.use[i] = use;
    atoms_.life[i] = life;
    atoms_.age[i] = 0;
    atoms_.colourPeriod[i] = periodOf(life, kClasses[use].colourLoops);
    atoms_.framePeriod[i] = periodOf(life, kClasses[use].frameLoops);
  }

  void update(float h, size_t existing) {
    // A frame of 1/60 s is 8.53 ticks and rounds to 9.
    const uint16_t ticks = ticksOf(h);
    records_.clear();
    // Atoms kept move down to this index. It grows by at most one per atom read, so it never
    // passes read and no unread atom is overwritten.
    size_t written = 0;
    for (size_t read = 0; read < atoms_.size(); ++read) {
      float seconds = h;
      uint16_t step = ticks;
      if (read >= existing) {
        // The spread lies between -1 and 1, so a new atom moves for a random part of the frame
        // between 0 and h, as if born at some moment within it. Without this the atoms of one
        // frame would advance in a clump.
        seconds = h / 2.0f + h / 2.0f * spread(random_);
        step = ticksOf(seconds);
      }
      const uint16_t use = atoms_.use[read];
      // A use ends once the step takes up all the life left. From 512 ticks, 56 steps of 9 leave
      // 8; since 9 is not below 8, the next frame ends the use. The life is tested first, so
      // evolve does not run for an atom whose time is up.
      if (step < atoms_.life[read] && evolve(read, written, seconds, kClasses[use])) {
        atoms_.life[written] = static_cast<uint16_t>(atoms_.life[read] - step);
        atoms_.age[written] = static_cast<uint16_t>(atoms_.age[read] + step);
        atoms_.use[written] = use;
        atoms_.colourPeriod[written] = atoms_.colourPeriod[read];
        atoms_.framePeriod[written] = atoms_.framePeriod[read];
        records_.push_back(recordOf(written, kClasses[use]));
        ++written;
        continue;
      }
      // 2 is the number of entries in kClasses. An atom past the last use is dropped simply by not
      // advancing written, and a later one takes its slot.
      if (use + 1 >= 2) continue;
      // An atom whose life ran out is not moved in this frame; it keeps its place, speed, radius
      // and orientation, and start renews the rest. The copy is needed only when dropped atoms
      // have left a gap.
      if (written != read) atoms_.move(read, written);
      start(written, static_cast<uint16_t>(use + 1));
      records_.push_back(recordOf(written, kClasses[use + 1]));
      ++written;
    }
    atoms_.resize(written);
    vertices_.resize(records_.size());
    // The test keeps memcpy from being called with the null pointers an empty vector may give.
    if (!records_.empty()) memcpy(vertices_.data(), records_.data(), records_.size() * sizeof(ParticleVertex));
  }

  // Moves the atom under gravity, drag and the spring; false when its radius went negative.
  bool evolve(size_t in, size_t out, float dt, const ClassValues& c) {
    // Position and velocity are read before anything is written, because in and out are often the
    // same index.
    const float x = atoms_.px[in], y = atoms_.py[in], z = atoms_.pz[in];
    const float vx = atoms_.vx[in], vy = atoms_.vy[in], vz = atoms_.vz[in];
    const float fx = kGravity.x * c.mass + (kEmitterAt.x - x) * c.spring;
    const float fy = kGravity.y * c.mass + (kEmitterAt.y - y) * c.spring;
    const float fz = kGravity.z * c.mass + (kEmitterAt.z - z) * c.spring;
    const float squared = vx * vx + vy * vy + vz * vz;
    const float speed = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    const float radius = atoms_.radius[in];
    // Drag grows with the radius, and its second part also with radius and speed. An atom of the
    // first class with radius 1, at the emitter and rising at 4, has k = 0.1 + 0.05 * 4 = 0.3 and
    // an upward acceleration of -9.8 - 4 * 0.3 = -11.
    const float k = radius * (c.resist1 + c.resist2 * radius * speed);
    const float inverse = 1.0f / c.mass;
    const float ax = (fx - vx * k) * inverse, ay = (fy - vy * k) * inverse, az = (fz - vz * k) * inverse;
    // The acceleration at the start of the step is held constant over it, which gives the position
    // its half dt squared term.
    const float half = dt * dt * 0.5f;
    atoms_.px[out] = x + vx * dt + ax * half;
    atoms_.py[out] = y + vy * dt + ay * half;
    atoms_.pz[out] = z + vz * dt + az * half;
    atoms_.vx[out] = vx + ax * dt;
    atoms_.vy[out] = vy + ay * dt;
    atoms_.vz[out] = vz + az * dt;
    const float grown = radius + dt * atoms_.radiusDelta[in];
    atoms_.radius[out] = grown;
    atoms_.radiusDelta[out] = atoms_.radiusDelta[in];
    atoms_.orientation[out] = atoms_.orientation[in] + dt * atoms_.orientationDelta[in];
    atoms_.orientationDelta[out] = atoms_.orientationDelta[in];
    return !std::signbit(grown);
  }

  ParticleVertex recordOf(size_t i, const ClassValues& c) const {
    ParticleVertex record;
    record.x = atoms_.px[i];
    record.y = atoms_.py[i];
    record.z = atoms_.pz[i];
    record.radius = atoms_.radius[i];
    record.orientation = atoms_.orientation[i];
    const float age = static_cast<float>(atoms_.age[i]);
    // The age wraps at the period, so the colour runs from start towards end and jumps back. With
    // a period of 256, age 128 is halfway and age 256 is the start colour again.
    const float f = fraction(age / static_cast<float>(atoms_.colourPeriod[i]));
    const Vec4 mixed(c.startColour.x + (c.endColour.x - c.startColour.x) * f,
                     c.startColour.y + (c.endColour.y - c.startColour.y) * f,
                     c.startColour.z + (c.endColour.z - c.startColour.z) * f,
                     c.startColour.w + (c.endColour.w - c.startColour.w) * f);
    record.colour = Maths::Color4b(mixed).value();
    // The number of frames with both ends counted, negative when the end lies before the start: 0
    // to 15 gives 16, 3 to 0 gives -4.
    const int32_t span = (c.endFrame - c.startFrame) + (c.endFrame >= c.startFrame ? 1 : -1);
    const float position = fraction(age / static_cast<float>(atoms_.framePeriod[i])) * static_cast<float>(span);
    // Rounding to 1/256 before the floor lets a position that float error left just under a whole
    // number count as that number: 5.9985 becomes 6.
    const float frame = static_cast<float>(c.startFrame) + std::floor(std::nearbyint(position * 256.0f) / 256.0f);
    const float columns = static_cast<float>(c.columns);
    const float uScale = 1.0f / columns;
    const float vScale = 1.0f / static_cast<float>(c.rows);
    // Frames run along the rows of the sheet. Frame 6 of a 4 by 4 sheet gives 1.5, so it lies in
    // row 1 at half the width: ua = 0.5, va = 0.25.
    const float cells = frame / columns;
    record.ua = fraction(cells) * columns * uScale;
    record.va = std::floor(cells) * vScale;
    // The far edges stop 0.001 short of the next cell.
    record.ub = record.ua + uScale - 0.001f;
    record.vb = record.va + vScale - 0.001f;
    return record;
  }

  PlainAtoms atoms_;
  float accumulator_ = 0.0f;
  // The fixed seed makes each new PlainParticles draw the same sequence of numbers.
  std::minstd_rand random_{1};
  std::uniform_real_distribution<float> spread{-1.0f, 1.0f};
  std::vector<ParticleVertex> records_;
  std::vector<ParticleVertex> vertices_;
};

template <class Particles>
void runSteps(benchmark::State& state, Particles& particles) {
  // The library may call a benchmark several times while it settles the number of iterations. Each
  // call builds new particles, so the warm-up is repeated and stays outside the timed loop.
  for (unsigned int i = 0; i < kWarmFrames; ++i) {
    stepClock();
    particles.step();
  }
  double stepped = 0.0;
  uint32_t count = 0;
  for (auto _ : state) {
    stepClock();
    count = particles.step();
    stepped += count;
  }
  state.counters["atoms"] = count;
  // A rate counter is divided by the elapsed seconds, so thousands of atoms per second read as
  // atoms per millisecond: 9500000 atoms in 0.5 s show as 19000.
  state.counters["atoms_per_ms"] = benchmark::Counter(stepped / 1000.0, benchmark::Counter::kIsRate);
}

void BM_ParticleBufferStep(benchmark::State& state) {
  KitParticles particles;
  if (!particles.drawing()) {
    state.SkipWithError("no dynamic model over the recording driver");
    return;
  }
  runSteps(state, particles);
}
BENCHMARK(BM_ParticleBufferStep)->Unit(benchmark::kMillisecond);

void BM_PlainStructureOfArraysStep(benchmark::State& state) {
  PlainParticles particles;
  runSteps(state, particles);
}
BENCHMARK(BM_PlainStructureOfArraysStep)->Unit(benchmark::kMillisecond);

}  // namespace
