// The sound visualisation preferences, application page "Core/Visualisation/Sound": the size step of the
// marker that shows a sound and its two colours, of a user mark and of the active sound. Every sound marker
// is rebuilt when they or the scene scale change.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The marker colours: a user mark's and the active sound's.
enum SoundVisColor : int { kSoundInactive = 0, kSoundActive = 1 };

class SoundVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  // The side of the marker's cube at step 0, a fraction of the scene scale.
  static constexpr float kCageSizeBase = 0.05f;
  // Translucent green and translucent bright green.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC000C000u, 0xC000FF00u};

  SoundVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int cageSize() const { return cageSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // The side of the marker's cube at the scene scale of now.
  float markerSize() const { return scaledSize(kCageSizeBase, cageSize_); }

 public slots:
  void setCageSize(int step);
  void setSvcColor(JEditor::SoundVisColor index, Maths::Color4b colour);

 signals:
  void svcColorChanged(JEditor::SoundVisColor index);
  void cageSizeChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  int cageSize_ = 0;
  Maths::Color4b colours_[kColourCount];
};

// The plug-in's one instance.
SoundVis* soundVis();

}  // namespace JEditor
