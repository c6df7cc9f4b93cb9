// The camera visualisation preferences, application page "Core/Visualisation/Camera": the size step of the
// camera markers and their two colours, of a camera the user marked and of the active one. It owns the two
// shared camera models the markers show, one in each colour, made again whenever the size, a colour or the
// scene scale changes; the camera visualisers then show the new ones.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"
#include "jserver/mesh.h"

namespace JEditor {

// The marker colours: a camera the user marked, and the active camera.
enum CameraVisColor : int { kCameraInactive = 0, kCameraActive = 1 };

class CameraVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  static constexpr float kMarkerSizeBase = 0.04f;
  // Translucent blue and translucent bright blue.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC00000C0u, 0xC00000FFu};

  CameraVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int markerSize() const { return markerSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // The marker's half-width in scene units at the scene scale of now.
  float markerScale() const { return scaledSize(kMarkerSizeBase, markerSize_); }

  // The shared model of the active or of a marked camera, made when missing.
  J::Mesh model(bool active);

 public slots:
  void setMarkerSize(int step);
  void setCvcColor(JEditor::CameraVisColor index, Maths::Color4b colour);

 signals:
  void cvcColorChanged(JEditor::CameraVisColor index);
  void markerSizeChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  void makeModels();
  void destroyModels();
  // Both models made again, when they were made before.
  void rebuildModels();

  int markerSize_ = 0;
  Maths::Color4b colours_[kColourCount];
  J::Mesh active_;
  J::Mesh inactive_;
};

// The plug-in's one instance.
CameraVis* cameraVis();

}  // namespace JEditor
