// The fx source cuboid visualisation preferences, application page "Core/Visualisation/FxSourceCuboid": the
// size step of the eight boxes that mark a cuboid, and their colour for a user mark and for the active cuboid.
// Every cuboid marker is rebuilt when one of them or the scene scale changes.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The marker colours: a cuboid that is not the active object, and the active one.
enum FXSCVisColor : int { kNormalCage = 0, kActiveCage = 1 };

class FXSCVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  static constexpr float kCageSizeBase = 0.02f;
  // Translucent green and translucent bright green.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC000C000u, 0xC000FF00u};

  FXSCVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int cageSize() const { return cageSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // Half the side of one marker box at the scene scale of now: a third of the scaled base size.
  float boxHalfSize() const { return scaledSize(kCageSizeBase, cageSize_) * 0.33333334f; }

  // The stored key of a colour.
  static const char* colourKey(int index);

 public slots:
  void setCageSize(int step);
  void setFxscvcColor(JEditor::FXSCVisColor index, Maths::Color4b colour);

 signals:
  void fxscvcColorChanged(JEditor::FXSCVisColor index);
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
FXSCVis* fxscVis();

}  // namespace JEditor
