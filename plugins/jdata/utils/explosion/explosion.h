// An explosion: a named object of the project that makes a burst of particles in the running engine. Fired,
// it places a temporary instance of its effect source under its group and, as an engine tick listener, sets
// the instance's generation rate from a waveform over an emission window, once or repeated after a pause.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/property_bag.h"
#include "jserver/fx_instance.h"
#include "jserver/group.h"
#include "jserver/listeners.h"
#include "jutils/object.h"

namespace JEditor {

class Explosion : public QObject, public Utils::Object, public J::ApplicationListener {
  Q_OBJECT

 public:
  enum WaveformType : int { Square = 0, Triangle = 1, IncreaseSawtooth = 2, DecreaseSawtooth = 3, Unknown = 4 };

  // Qt's meta-type support constructs default-constructible types in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  Explosion();
  // The stored form; names that find no group or source are kept and written back.
  explicit Explosion(const Utils::Ref<PropertyBag>& bag);
  // A running explosion stops: no listener and no instance outlive it.
  ~Explosion() override;

  const QString& name() const { return name_; }
  const J::Group& group() const { return group_; }
  const J::FxSource& fxSource() const { return fxSource_; }
  WaveformType waveformType() const { return waveformType_; }
  float emitTime() const { return emitTime_; }
  float peakRate() const { return peakRate_; }
  bool repeat() const { return repeat_; }
  float repeatTime() const { return repeatTime_; }
  const J::FxInstance& instance() const { return instance_; }

  // "<unnamed>" stands for the empty name; signals only a new name.
  void setName(const QString& name);
  // The setters below signal always; a new group or source counts from the next start.
  void setGroup(const J::Object& group);
  void setFxSource(const J::Object& fxSource);
  void setWaveformType(WaveformType type);
  void setEmitTime(float seconds);
  void setPeakRate(float rate);
  void setRepeat(bool repeat);
  void setRepeatTime(float seconds);

  // Runs with a valid group and source whose instance could be made; otherwise stays idle.
  void start();
  // Nothing when idle; never signals stopped().
  void stop();
  // Running means listening to the ticks.
  bool running() const { return running_; }
  // The generation rate for the seconds since the start; 0 for no valid rate.
  float rate(float elapsed) const;
  Utils::Ref<PropertyBag> write() const;

  void onTick(double time) override;

  static const char* waveformName(WaveformType type);

 signals:
  void changed();
  // A run without repeat passed its emission window and stopped.
  void stopped();

 private:
  QString name_;
  J::Group group_;
  J::FxSource fxSource_;
  WaveformType waveformType_ = Square;
  float emitTime_ = 0.2f;
  float peakRate_ = 500.0f;
  bool repeat_ = true;
  float repeatTime_ = 1.0f;
  double startTime_ = 0.0;
  J::FxInstance instance_;
  bool running_ = false;
  // The stored names of a group and a source not found when read, written back while unresolved.
  QString groupName_;
  QString fxSourceConcept_;
};

}  // namespace JEditor
