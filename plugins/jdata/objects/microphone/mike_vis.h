// The microphone visualisation preferences, application page "Core/Visualisation/Microphone": the size step
// of the microphone markers and their two colours, of a microphone the user marked and of the active one. It
// owns the two shared marker meshes, one in each colour, made on first use and made again whenever the size, a
// colour or the scene scale changes; the microphone visualisers then show the new ones.
#pragma once

#include "common/vis_prefs.h"
#include "jewidgets/maths_metatypes.h"
#include "jserver/mesh.h"

namespace JEditor {

// The marker colours: a microphone the user marked, and the active microphone.
enum MikeVisColor : int { kMikeInactive = 0, kMikeActive = 1 };

class MikeVis : public VisPrefs {
  Q_OBJECT

 public:
  static constexpr int kColourCount = 2;
  static constexpr float kMarkerSizeBase = 0.005f;
  // Translucent blue and translucent bright blue.
  static constexpr unsigned int kDefaultColours[kColourCount] = {0xC00000C0u, 0xC00000FFu};

  MikeVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  Utils::Ref<PropertyBag> write() override;

  int markerSize() const { return markerSize_; }
  // Opaque black for an index out of 0..1.
  Maths::Color4b colour(int index) const;
  // The rods' radius in scene units at the scene scale of now.
  float markerScale() const { return scaledSize(kMarkerSizeBase, markerSize_); }

  // The shared mesh of the active or of a marked microphone, made when missing.
  J::Mesh mesh(bool active);
  // Whether the shared meshes exist: they are made for the first marker.
  bool hasMeshes() const { return active_.valid(); }

 public slots:
  void setMarkerSize(int step);
  void setMvcColor(JEditor::MikeVisColor index, Maths::Color4b colour);

 signals:
  void mvcColorChanged(JEditor::MikeVisColor index);
  void markerSizeChanged();

 protected:
  void applyDefaults() override;
  void readEntry(const QString& key, const QString& text) override;
  void onScaleChanged(float scale) override;

 private:
  void makeMeshes();
  void destroyMeshes();
  // Both meshes made again, when they were made before.
  void rebuildMeshes();

  int markerSize_ = 0;
  Maths::Color4b colours_[kColourCount];
  J::Mesh active_;
  J::Mesh inactive_;
};

// The plug-in's one instance.
MikeVis* mikeVis();

}  // namespace JEditor
