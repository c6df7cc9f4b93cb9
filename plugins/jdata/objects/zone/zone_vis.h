// The zone visualisation preferences, application page "Core/Visualisation/Zone": the thickness step and the
// colour of the cage that marks a zone. Every zone cage is rebuilt when they or the scene scale change.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

class ZoneVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr float kCageThicknessBase = 0.004f;
  // Opaque magenta.
  static constexpr unsigned int kDefaultCageColor = 0xFFFF00FFu;

  ZoneVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int cageThickness() const { return cageThickness_; }
  Maths::Color4b cageColor() const { return cageColor_; }
  // The radius of the cage's rods at the scene scale of now.
  float cageRadius() const { return scaledSize(kCageThicknessBase, cageThickness_); }

 public slots:
  void setCageThickness(int step);
  void setCageColor(Maths::Color4b colour);

 signals:
  // What the cages are made of changed.
  void cageChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  int cageThickness_ = 0;
  Maths::Color4b cageColor_{kDefaultCageColor};
};

// The plug-in's one instance.
ZoneVis* zoneVis();

}  // namespace JEditor
