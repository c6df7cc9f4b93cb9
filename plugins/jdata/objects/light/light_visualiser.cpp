/*
 * Builds a light's marker from a box mesh and shader of its own and a cage borrowed from LightVis.
 * A cage is exchanged in two steps: cagesGoing takes the old one out, and the change signal that
 * follows brings the new one in. A new size builds the whole marker again, while a new light
 * colour only repaints the existing shader.
 */
#include "light/light_visualiser.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/database.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

constexpr unsigned int kBoxAlpha = 0x80;

// Two kinds of visualisee carry a geometry; for another kind the handle stays empty.
J::Geom shownGeom(const Visualisee* visualisee) {
  if (const auto* instanced = dynamic_cast<const InstancedGeomVisualisee*>(visualisee)) return instanced->geom();
  if (const auto* clustered = dynamic_cast<const ClusterVisualisee*>(visualisee)) return clustered->geom();
  return J::Geom();
}

Maths::Vec4<float> asVector(Maths::Color4b colour) { return static_cast<Maths::Vec4<float>>(colour); }

}  // namespace

LightVisualiser::LightVisualiser(VisType type, Visualisee* visualisee) : GeomVisualiser(type, visualisee) {
  build();
  LightVis* prefs = lightVis();
  connect(prefs, &LightVis::cagesGoing, this, &LightVisualiser::onCagesGoing);
  connect(prefs, &LightVis::cageThicknessChanged, this, &LightVisualiser::onCageThicknessChanged);
  connect(prefs, &LightVis::cageSizeChanged, this, &LightVisualiser::onCageSizeChanged);
  connect(prefs, &LightVis::lvcColorChanged, this, &LightVisualiser::onLvcColorChanged);
  if (JData* tool = getJData()) connect(tool, &JData::objectChanged, this, &LightVisualiser::onObjectChanged);
}

LightVisualiser::~LightVisualiser() {
  BusyMark busy;
  clear();
}

J::Light LightVisualiser::light() const { return J::Light::cast(shownGeom(theVisualisee())); }

void LightVisualiser::build() {
  BusyMark busy;
  // Clearing first lets the same method serve the first build and each later rebuild.
  clear();
  // The box has the same half size as the cage, so the cage runs along its edges.
  const float s = lightVis()->cageHalfSize();
  const Maths::Box3f box(Maths::Vec3<float>(-s, -s, -s), Maths::Vec3<float>(s, s, s));
  box_ = J::Mesh::create(nullptr, J::Database::transient());
  box_.setIntersectable(true);
  shader_ = J::Shader::create(nullptr, J::TextureEffect(), J::Database::transient());
  paintBox();
  shader_.setAmbientColor(asVector(Maths::Color4b(0xFF000000u)));
  shader_.setUseMaterialAmbient(true);
  shader_.setUseMaterialDiffuse(true);
  shader_.setShininess(5.0f);
  shader_.setSpecularColor(asVector(Maths::Color4b(0xFF808080u)));
  shader_.optimize();
  box_.addBox(box, shader_);
  addGeom(box_);
  showCage();
}

// The box and the cage come out of the scene before the box's mesh and shader go.
void LightVisualiser::clear() {
  removeGeom(box_);
  // The cage is only taken out, not destroyed: LightVis owns it and other markers may show it.
  takeOutCage();
  if (box_.valid()) box_.destroy();
  box_ = J::Mesh();
  if (shader_.valid()) shader_.destroy();
  shader_ = J::Shader();
}

void LightVisualiser::showCage() {
  // Type 1 gets the active cage, other types the normal one. The handle is kept so that this very
  // mesh can be removed later, after LightVis has moved on to another.
  shownCage_ = lightVis()->cage(type() == 1);
  addGeom(shownCage_);
}

void LightVisualiser::takeOutCage() {
  removeGeom(shownCage_);
  shownCage_ = J::Mesh();
}

void LightVisualiser::paintBox() {
  Maths::Color4b colour(light().color());
  // An alpha of 0x80 is 128 of 255, about half opaque. The emissive colour repeats the diffuse
  // one, so the box shows its colour without any lighting.
  colour.alpha(kBoxAlpha);
  shader_.setDiffuseColor(asVector(colour));
  shader_.setEmissiveColor(asVector(colour));
}

// No new cage is fetched here, since LightVis still holds the old meshes at this moment and would
// hand out one about to be destroyed.
void LightVisualiser::onCagesGoing() { takeOutCage(); }

void LightVisualiser::onCageThicknessChanged() { takeUpNewCage(); }

void LightVisualiser::onLvcColorChanged(LightVisColor) { takeUpNewCage(); }

void LightVisualiser::takeUpNewCage() {
  BusyMark busy;
  takeOutCage();
  showCage();
}

// The box shares the cage's size, so swapping the cage alone would leave a box of the old size.
void LightVisualiser::onCageSizeChanged() { build(); }

void LightVisualiser::onObjectChanged(const J::Object& object) {
  const J::Light shown = light();
  // The signal also reports other objects; only the light shown here leads to a repaint, which
  // changes the shader in place and leaves the mesh alone.
  if (!shown.valid() || !shader_.valid() || !(object == shown)) return;
  BusyMark busy;
  paintBox();
}

}  // namespace JEditor
