// The portal visualisation preferences, application page "Core/Visualisation/Portal": the thickness and
// length steps of the normal rod and the four colours of a portal's marker (the polygon and the rod, of a
// user mark and of the active one). Every portal marker is rebuilt when one of them or the scene scale
// changes, once for each change.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The marker colours: the polygon of a user mark and of the active one, then the normal rod's two.
enum PortalVisColor : int { kInactivePolygon = 0, kActivePolygon = 1, kInactiveNormal = 2, kActiveNormal = 3 };

class PortalVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 4;
  static constexpr float kNormThicknessBase = 0.006f;
  static constexpr float kNormSizeBase = 0.125f;
  // Translucent navy and blue polygons, a translucent teal and an opaque yellow rod.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0x80000080u, 0xC00000FFu, 0x80008080u, 0xFFFFFF00u};

  PortalVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int normThickness() const { return normThickness_; }
  int normSize() const { return normSize_; }
  // Opaque black for an index out of 0..3.
  Maths::Color4b colour(int index) const;
  // The rod's radius and length at the scene scale of now.
  float rodThickness() const { return scaledSize(kNormThicknessBase, normThickness_); }
  float normalLength() const { return scaledSize(kNormSizeBase, normSize_); }

  // The stored key and the combo text of a colour.
  static const char* colourKey(int index);
  static const char* colourText(int index);

 public slots:
  void setNormThickness(int step);
  void setNormSize(int step);
  void setPvcColor(JEditor::PortalVisColor index, Maths::Color4b colour);

 signals:
  void pvcColorChanged(JEditor::PortalVisColor index);
  void normThicknessChanged();
  void normSizeChanged();
  // The scene scale changed: both sizes with it, in one notice so that a marker is rebuilt once.
  void scaleChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  int normThickness_ = 0;
  int normSize_ = 0;
  Maths::Color4b colours_[kColourCount];
};

// The plug-in's one instance.
PortalVis* portalVis();

}  // namespace JEditor
