// The mark of a sound in the 3-D screens: a small cube with a flared square horn on each of its six faces,
// in the sound preferences' inactive colour, or their active colour for the active sound, and sized by their
// step and the scene scale. It can be picked, and is rebuilt whenever the preferences or the scale change.
#pragma once

#include "geom/geom_visualiser.h"
#include "jserver/mesh.h"
#include "sound/sound_vis.h"

namespace JEditor {

class SoundVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  SoundVisualiser(VisType type, Visualisee* visualisee);
  // The marker leaves the scene and its mesh is destroyed.
  ~SoundVisualiser() override;

  // An invalid handle when there is no marker.
  const J::Mesh& marker() const { return marker_; }

 private slots:
  void onCageSizeChanged();
  void onSvcColorChanged(JEditor::SoundVisColor index);

 private:
  void removeMarker();
  void rebuild();

  J::Mesh marker_;
};

}  // namespace JEditor
