// The mark of a light in the 3-D screens: a small translucent box in the light's own colour, wrapped in the
// shared cage of a user mark or of the active object's mark (LightVis), both placed by the geometry
// visualiser. The box follows the light's colour as it changes; the cage and the box follow the preferences.
#pragma once

#include "geom/geom_visualiser.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "light/light_vis.h"

namespace JEditor {

class LightVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  LightVisualiser(VisType type, Visualisee* visualisee);
  // Takes its markers out and destroys its own box mesh and shader.
  ~LightVisualiser() override;

  const J::Mesh& boxMesh() const { return box_; }
  const J::Shader& boxShader() const { return shader_; }
  // The shared cage it shows now.
  const J::Mesh& shownCage() const { return shownCage_; }

 private slots:
  void onCagesGoing();
  void onCageThicknessChanged();
  void onCageSizeChanged();
  void onObjectChanged(const J::Object& object);
  void onLvcColorChanged(JEditor::LightVisColor index);

 private:
  J::Light light() const;
  void build();
  void clear();
  void showCage();
  void takeOutCage();
  // The cage it shows, if still shown, out; the shared cage of its kind of now in.
  void takeUpNewCage();
  void paintBox();

  J::Mesh box_;
  J::Shader shader_;
  J::Mesh shownCage_;
};

}  // namespace JEditor
