// The group visualisation preferences, application page "Core/Visualisation/Group": the thickness and length
// of the active group's tripod and whether it takes the size of the group's box, and the size and colour of
// the marker of a marked group. The group visualisers size their meshes from it and follow its signals.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

class GroupVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr float kTripodThicknessBase = 0.006f;
  static constexpr float kTripodLengthBase = 0.11f;
  static constexpr float kMarkerHalfSizeBase = 0.0075f;
  static constexpr unsigned int kDefaultMarkerColor = 0xFFFFFF00u;

  GroupVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  bool sizeToBox() const { return sizeToBox_; }
  int tripodThickness() const { return tripodThickness_; }
  int tripodLength() const { return tripodLength_; }
  int markerSize() const { return markerSize_; }
  Maths::Color4b markerColor() const { return markerColor_; }
  // The sizes in scene units that the steps give at the scene scale of now.
  float tripodThicknessSize() const { return scaledSize(kTripodThicknessBase, tripodThickness_); }
  float tripodLengthSize() const { return scaledSize(kTripodLengthBase, tripodLength_); }
  float markerHalfSize() const { return scaledSize(kMarkerHalfSizeBase, markerSize_); }

 public slots:
  void setSizeToBox(bool on);
  void setTripodThickness(int step);
  void setTripodLength(int step);
  void setMarkerSize(int step);
  void setMarkerColor(Maths::Color4b colour);
  void onScaleChanged(float scale) override;

 signals:
  // What the active group's tripod is made of changed.
  void changedActiveMesh();
  // What the marker of a marked group is made of changed.
  void changedNormalMesh();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;

 private:
  void tripodChanged();
  void markerChanged();

  bool sizeToBox_ = true;
  int tripodThickness_ = 0;
  int tripodLength_ = 0;
  int markerSize_ = 0;
  Maths::Color4b markerColor_{kDefaultMarkerColor};
};

// The plug-in's one instance.
GroupVis* groupVis();

}  // namespace JEditor
