// The region visualisation preferences, application page "Core/Visualisation/Region": the size step of the
// drag handles of the active region and the four colours of a region's markers (the plain box, the face
// quads, a handle and the handle under the pointer). The region visualisers rebuild what a change concerns.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The plain box, the face quads of the active region, a handle and the lit handle.
enum RegionVisColor : int { kInactiveBox = 0, kActiveBox = 1, kUnselHandle = 2, kSelHandle = 3 };

class RegionVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 4;
  static constexpr float kHandleSizeBase = 0.05f;
  // Translucent yellow and orange boxes, opaque olive and yellow handles.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0x80FFD523u, 0x80FDB841u, 0xFFC0C000u,
                                                                 0xFFFFFF00u};

  RegionVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int dhSize() const { return dhSize_; }
  // Opaque black for an index out of 0..3.
  Maths::Color4b colour(int index) const;
  // The length of a handle's shaft at the scene scale of now.
  float handleSize() const { return scaledSize(kHandleSizeBase, dhSize_); }

  // The stored key and the combo text of a colour.
  static const char* colourKey(int index);
  static const char* colourText(int index);

 public slots:
  void setDhSize(int step);
  void setRvcColor(JEditor::RegionVisColor index, Maths::Color4b colour);

 signals:
  void rvcColorChanged(JEditor::RegionVisColor index);
  void dhSizeChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  int dhSize_ = 0;
  Maths::Color4b colours_[kColourCount];
};

// The plug-in's one instance.
RegionVis* regionVis();

}  // namespace JEditor
