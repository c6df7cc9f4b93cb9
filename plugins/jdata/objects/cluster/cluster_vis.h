// The cluster visualisation preferences, application page "Core/Visualisation/Cluster": the size steps of the
// transform markers and the geometry boxes, their four colours (a user mark's and the active object's of
// each), and whether transform markers, geometry boxes and the clustered geometries' own marks are shown. It
// keeps the two marker cubes every transform marker shares, made on first use and dropped on a marker change
// between the before and after signals.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"
#include "jserver/mesh.h"

namespace JEditor {

// The colours: the transform marker of a user mark and of the active object, then the geometry box's two.
enum ClusterVisColor : int { kNormalMarker = 0, kActiveMarker = 1, kNormalGeomBox = 2, kActiveGeomBox = 3 };

class ClusterVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 4;
  static constexpr float kBoxThicknessBase = 0.0015f;
  static constexpr float kMarkerSizeBase = 0.0075f;
  // Opaque red and dark red, for the markers and the boxes alike.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xFFFF0000u, 0xFFC00000u, 0xFFFF0000u,
                                                                 0xFFC00000u};

  ClusterVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int boxThickness() const { return boxThickness_; }
  int markerSize() const { return markerSize_; }
  // Opaque black for an index out of 0..3.
  Maths::Color4b colour(int index) const;
  bool showTransforms() const { return showTransforms_; }
  bool showBoxes() const { return showBoxes_; }
  bool showGeoms() const { return showGeoms_; }
  // The cage thickness of the geometry boxes and the half-size of the marker cubes at the scene scale of now.
  float boxWidth() const { return scaledSize(kBoxThicknessBase, boxThickness_); }
  float markerHalfSize() const { return scaledSize(kMarkerSizeBase, markerSize_); }

  // The shared marker cube of a user mark or of the active object, made with both when missing.
  J::Mesh markerMesh(bool active);

  static const char* colourKey(int index);

 public slots:
  void setBoxThickness(int step);
  void setMarkerSize(int step);
  void setCvcColor(JEditor::ClusterVisColor index, Maths::Color4b colour);
  void setShowTransforms(bool on);
  void setShowBoxes(bool on);
  void setShowGeoms(bool on);

 signals:
  void beforeMarkerChanged();
  void afterMarkerChanged();
  void boxColorChanged();
  void boxThicknessChanged();
  void showTransformsChanged(bool on);
  void showBoxesChanged(bool on);
  void showGeomsChanged(bool on);

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  // The markers' users let go of the shared cubes, which are destroyed, and take the new ones.
  void markerChange();
  void makeMarkers();

  int boxThickness_ = 0;
  int markerSize_ = 0;
  Maths::Color4b colours_[kColourCount];
  bool showTransforms_ = true;
  bool showBoxes_ = true;
  bool showGeoms_ = true;
  J::Mesh normalMarker_;
  J::Mesh activeMarker_;
};

// The plug-in's one instance.
ClusterVis* clusterVis();

}  // namespace JEditor
