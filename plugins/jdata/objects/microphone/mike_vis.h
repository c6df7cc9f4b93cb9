// The microphone visualisation preferences, application page "Core/Visualisation/Microphone": the size step
// of the microphone markers and their two colours, of a microphone the user marked and of the active one. It
// owns the two shared marker meshes, one in each colour, made on first use and made again whenever the size, a
// colour or the scene scale changes; the microphone visualisers then show the new ones.
#pragma once

#include "common/marker_model_prefs.h"
#include "jewidgets/maths_metatypes.h"

namespace JEditor {

// The marker colours: a microphone the user marked, and the active microphone.
enum MikeVisColor : int { kMikeInactive = 0, kMikeActive = 1 };

class MikeVis : public MarkerModelPrefs {
  Q_OBJECT

 public:
  // The rods' radius before the size step and the scene scale.
  static constexpr float kMarkerSizeBase = 0.005f;
  // Translucent blue and translucent bright blue.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC00000C0u, 0xC00000FFu};

  MikeVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;

  // The shared mesh of the active or of a marked microphone, made when missing.
  J::Mesh mesh(bool active) { return sharedModel(active); }
  // Whether the shared meshes exist: they are made for the first marker.
  bool hasMeshes() const { return hasModels(); }

 public slots:
  void setMarkerSize(int step) { setMarkerStep(step); }
  void setMvcColor(JEditor::MikeVisColor index, Maths::Color4b colour) { setColourAt(index, colour); }

 signals:
  void mvcColorChanged(JEditor::MikeVisColor index);
  void markerSizeChanged();

 protected:
  void buildModel(J::Mesh& mesh, float s, const J::Shader& shader) override;
  void announceColour(int index) override { emit mvcColorChanged(static_cast<MikeVisColor>(index)); }
  void announceMarkerSize() override { emit markerSizeChanged(); }
};

// The plug-in's one instance.
MikeVis* mikeVis();

}  // namespace JEditor
