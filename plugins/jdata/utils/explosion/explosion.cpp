/*
 * Keeps the settings of an explosion, converts them to and from a property bag, and drives its
 * emission while it runs. start() creates the effect instance at rate zero and registers for
 * ticks; onTick() turns the engine time into seconds since startTime_ and passes what rate()
 * computes on to the instance, until stop() unregisters and destroys it. The fields rate() reads
 * are looked up on each tick, so waveform edits show during a run.
 */
#include "explosion/explosion.h"

#include <cmath>

#include "jserver/application.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// Windows and periods of at most this magnitude count as zero, since both are used as divisors.
constexpr float kTolerance = 0.001f;

// Indexed by WaveformType, so the order must follow the enum. The texts are also the stored form:
// changing one makes projects saved with it read back as Unknown.
const char* const kWaveformNames[] = {"Square", "Triangle", "IncreaseSawtooth", "DecreaseSawtooth", "Unknown"};

QByteArray utf8(const QString& text) { return text.toUtf8(); }

J::FxSource sourceOfConcept(const QString& label) {
  const J::Concept concept(utf8(label).constData());
  return concept.valid() ? J::FxSource::cast(concept.object()) : J::FxSource();
}

QString conceptName(const J::Object& object) {
  return QString::fromUtf8(static_cast<const char*>(J::Concept(object).name()));
}

// The time since the start of the current emission window, or a negative number in the pause after it.
float timeInWindow(float t, float window, float repeatTime) {
  // With a window of 0.2 and a repeat time of 1.0 the period is 1.2. At t = 1.3 the fraction is
  // 0.083, below 0.167, which gives 0.1 s into the second window; at t = 0.6 it is 0.5, in the
  // pause.
  const float period = repeatTime + window;
  // Written as a negation so that a not-a-number period is rejected too.
  if (!(std::fabs(period) > kTolerance)) return -1.0f;
  const float inverse = 1.0f / period;
  double whole = 0.0;
  const double fraction = std::modf(static_cast<double>(inverse) * t, &whole);
  if (!(fraction < static_cast<double>(inverse) * window)) return -1.0f;
  return static_cast<float>(fraction * period);
}

}  // namespace

Explosion::Explosion() = default;

Explosion::Explosion(const Utils::Ref<PropertyBag>& bag) {
  bag->getString("Name", name_);
  if (bag->getString("Group", groupName_)) group_ = J::Group::find(utf8(groupName_).constData());
  if (bag->getString("FxSourceConcept", fxSourceConcept_)) fxSource_ = sourceOfConcept(fxSourceConcept_);
  waveformType_ = Unknown;
  QString type;
  if (bag->getString("WaveformType", type)) {
    // Stops before Unknown, so an unrecognised text leaves the Unknown set above, for which rate()
    // gives 0.
    for (int at = Square; at < Unknown; ++at) {
      if (type == QLatin1String(kWaveformNames[at])) waveformType_ = static_cast<WaveformType>(at);
    }
  }
  bag->getFloat("EmitTime", emitTime_);
  bag->getFloat("PeakRate", peakRate_);
  bag->getBool("Repeat", repeat_);
  bag->getFloat("RepeatTime", repeatTime_);
}

Explosion::~Explosion() { stop(); }

const char* Explosion::waveformName(WaveformType type) {
  return type >= Square && type <= Unknown ? kWaveformNames[type] : kWaveformNames[Unknown];
}

void Explosion::setName(const QString& name) {
  // Mapped before the comparison, so "<unnamed>" given to an already unnamed explosion signals
  // nothing.
  const QString stored = name == QLatin1String("<unnamed>") ? QString() : name;
  if (stored == name_) return;
  name_ = stored;
  emit changed();
}

void Explosion::setGroup(const J::Object& group) {
  group_ = J::Group::cast(group);
  // write() falls back to this name when the group is invalid; left in place, a group the user
  // cleared would come back with the next save.
  groupName_.clear();
  emit changed();
}

void Explosion::setFxSource(const J::Object& fxSource) {
  fxSource_ = J::FxSource::cast(fxSource);
  fxSourceConcept_.clear();
  emit changed();
}

void Explosion::setWaveformType(WaveformType type) {
  waveformType_ = type;
  emit changed();
}

void Explosion::setEmitTime(float seconds) {
  emitTime_ = seconds;
  emit changed();
}

void Explosion::setPeakRate(float rate) {
  peakRate_ = rate;
  emit changed();
}

void Explosion::setRepeat(bool repeat) {
  repeat_ = repeat;
  emit changed();
}

void Explosion::setRepeatTime(float seconds) {
  repeatTime_ = seconds;
  emit changed();
}

void Explosion::start() {
  J::Application& application = J::Application::app();
  // Set before the early return, so start() during a run restarts the waveform at zero on the same
  // instance.
  startTime_ = application.time();
  if (running_ || !group_.valid() || !fxSource_.valid()) return;
  // Both ways out from here, the failed creation below and stop(), make the call with 1 and 3; a
  // new exit must do so as well.
  group_.adviseResidency(2, 1, nullptr);
  // Made only to be seen: a save never keeps it.
  instance_ = J::FxInstance::create(nullptr, fxSource_, group_, J::Database::transient());
  if (!instance_.valid()) {
    group_.adviseResidency(1, 3, nullptr);
    return;
  }
  instance_.setOverrideGenRate(true);
  // Nothing is to be emitted until the first tick sets a rate from the waveform.
  instance_.setGenerationRate(0.0f);
  application.addListener(this);
  running_ = true;
}

void Explosion::stop() {
  if (!running_) return;
  J::Application::app().removeListener(this);
  running_ = false;
  // The instance is gone already when its group was deleted meanwhile.
  if (instance_.valid()) instance_.destroy();
  instance_ = J::FxInstance();
  if (group_.valid()) group_.adviseResidency(1, 3, nullptr);
}

// For a window of 0.2, a peak of 500 and t = 0.05, Square gives 500, Triangle 250,
// IncreaseSawtooth 125 and DecreaseSawtooth 375.
float Explosion::rate(float elapsed) const {
  const float window = emitTime_;
  if (!(std::fabs(window) > kTolerance)) return 0.0f;
  float t = elapsed;
  // Without repeat the time is not cut off at the window: Square would still give the peak after
  // it. onTick() ends such a run before asking for a rate.
  if (repeat_) {
    t = timeInWindow(elapsed, window, repeatTime_);
    if (t < 0.0f) return 0.0f;
  }
  const float peak = peakRate_;
  const float half = window * 0.5f;
  float value = 0.0f;
  switch (waveformType_) {
    case Square: value = peak; break;
    case Triangle: value = peak * (half - std::fabs(t - half)) / half; break;
    case IncreaseSawtooth: value = (peak / window) * t; break;
    case DecreaseSawtooth: value = (window - t) * (peak / window); break;
    default: break;
  }
  // A negative or not-a-number time or peak stored in the project gives no emission, not an invalid rate.
  return value > 0.0f ? value : 0.0f;
}

Utils::Ref<PropertyBag> Explosion::write() const {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("Name", utf8(name_).constData());
  // The live name wins over the stored one, so a group renamed in the engine is saved under its
  // new name.
  const QString groupName = group_.valid() ? engineName(group_) : groupName_;
  if (!groupName.isEmpty()) bag->setString("Group", utf8(groupName).constData());
  const QString source = fxSource_.valid() ? conceptName(fxSource_) : fxSourceConcept_;
  if (!source.isEmpty()) bag->setString("FxSourceConcept", utf8(source).constData());
  bag->setString("WaveformType", waveformName(waveformType_));
  bag->setFloat("EmitTime", emitTime_);
  bag->setFloat("PeakRate", peakRate_);
  bag->setBool("Repeat", repeat_);
  bag->setFloat("RepeatTime", repeatTime_);
  return bag;
}

void Explosion::onTick(double time) {
  // Subtracted as doubles and narrowed afterwards, which keeps short steps exact even when the
  // engine time is large.
  const float elapsed = static_cast<float>(time - startTime_);
  // Counted from the start, not from the current window: with an emission time of 0.2, switching
  // repeat off after 5 s ends the run on the next tick.
  if (!repeat_ && elapsed > emitTime_) {
    // Stopped before the signal, so receivers find running() false and may call stop() again
    // without effect.
    stop();
    emit stopped();
    return;
  }
  instance_.setGenerationRate(rate(elapsed));
}

}  // namespace JEditor
