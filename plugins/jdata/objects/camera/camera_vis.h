// The camera visualisation preferences, application page "Core/Visualisation/Camera": the size step of the
// camera markers and their two colours, of a camera the user marked and of the active one. It owns the two
// shared camera models the markers show, one in each colour, made again whenever the size, a colour or the
// scene scale changes; the camera visualisers then show the new ones.
#pragma once

#include "common/marker_model_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The marker colours: a camera the user marked, and the active camera.
enum CameraVisColor : int { kCameraInactive = 0, kCameraActive = 1 };

class CameraVis : public MarkerModelPrefs {
  Q_OBJECT

 public:
  static constexpr float kMarkerSizeBase = 0.04f;
  // Translucent blue and translucent bright blue.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC00000C0u, 0xC00000FFu};

  CameraVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;

  // The shared model of the active or of a marked camera, made when missing.
  J::Mesh model(bool active) { return sharedModel(active); }

 public slots:
  void setMarkerSize(int step) { setMarkerStep(step); }
  void setCvcColor(JEditor::CameraVisColor index, Maths::Color4b colour) { setColourAt(index, colour); }

 signals:
  void cvcColorChanged(JEditor::CameraVisColor index);
  void markerSizeChanged();

 protected:
  void buildModel(J::Mesh& mesh, float s, const J::Shader& shader) override;
  void announceColour(int index) override { emit cvcColorChanged(static_cast<CameraVisColor>(index)); }
  void announceMarkerSize() override { emit markerSizeChanged(); }
};

// The plug-in's one instance.
CameraVis* cameraVis();

}  // namespace JEditor
