/*
 * Holds the cage preferences and builds the two shared cage meshes from them. The first call of
 * cage() builds both; until then a new setting is only stored. Later, a setter stores the value,
 * has the markers drop their cage, replaces both meshes and then signals the change, on which the
 * markers fetch the new cage. A new scene scale takes the same path with the steps unchanged.
 */
#include "light/light_vis.h"

#include <QtCore/QCoreApplication>

#include "jejwidgets/busy_mark.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"
#include "light/light_vis_prefs_page.h"

namespace JEditor {

namespace {

// Indexed by LightVisColor, so the order must match the enum; write and readEntry share these
// keys.
const char* const kColourKeys[LightVis::kColourCount] = {"LVCNormalCage", "LVCActiveCage"};

bool validIndex(int index) { return index >= 0 && index < LightVis::kColourCount; }

J::Mesh newCageMesh() {
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  // A pick passes through the cage; the marker's own box is the part that can be hit.
  mesh.setIntersectable(false);
  return mesh;
}

}  // namespace

LightVis::LightVis() {
  setDefaults();
  registerWithEditor(this);
}

QString LightVis::name() { return QStringLiteral("Core/Visualisation/Light"); }

Utils::Ref<PrefsPage> LightVis::createPage() { return Utils::Ref<PrefsPage>(new LightVisPrefsPage); }

Maths::Color4b LightVis::lvcColor(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> LightVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("CageThickness", cageThickness_);
  bag->setInt("CageSize", cageSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void LightVis::applyDefaults() {
  setCageThickness(0);
  setCageSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setLvcColor(static_cast<LightVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void LightVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  // A text that does not parse leaves the present value alone, and an unknown key matches nothing.
  if (key == "CageThickness" && stepOf(text, step)) setCageThickness(step);
  if (key == "CageSize" && stepOf(text, step)) setCageSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setLvcColor(static_cast<LightVisColor>(index), colour);
  }
}

const J::Mesh& LightVis::cage(bool active) {
  // One test is enough for both cages, as they are built and released together.
  if (!activeCage_.valid()) buildCages();
  return active ? activeCage_ : normalCage_;
}

void LightVis::buildCages() {
  // The initialiser of a static local runs once, so the clean-up routine is registered at the
  // first build and not again at each rebuild.
  static const bool releasedWithApplication = [] {
    // The handles go with the application object, before the run time's own teardown.
    if (QCoreApplication::instance()) {
      qAddPostRoutine([] {
        lightVis()->normalCage_ = J::Mesh();
        lightVis()->activeCage_ = J::Mesh();
      });
    }
    return true;
  }();
  (void)releasedWithApplication;
  BusyMark busy;
  const float s = cageHalfSize();
  // A cube centred on the origin with an edge of 2s: a half size of 0.025 gives an edge of 0.05.
  const Maths::Box3f box(Maths::Vec3<float>(-s, -s, -s), Maths::Vec3<float>(s, s, s));
  const J::Shader active = VisHelpers::uniformShader(colours_[kLightActiveCage]);
  const J::Shader normal = VisHelpers::uniformShader(colours_[kLightNormalCage]);
  activeCage_ = newCageMesh();
  normalCage_ = newCageMesh();
  VisHelpers::addCage(activeCage_, box, cageThicknessSize(), active);
  VisHelpers::addCage(normalCage_, box, cageThicknessSize(), normal);
  ++cageBuilds_;
}

void LightVis::rebuildCages() {
  if (!activeCage_.valid()) return;
  // The markers take out their cage during this signal. It must come before the meshes are
  // destroyed, or they would still show destroyed ones.
  emit cagesGoing();
  BusyMark busy;
  for (J::Mesh* mesh : {&activeCage_, &normalCage_}) {
    if (mesh->valid()) mesh->destroy();
    *mesh = J::Mesh();
  }
  buildCages();
}

void LightVis::setCageThickness(int step) {
  if (step == cageThickness_) return;
  cageThickness_ = step;
  // Rebuilt before the signal below, because the markers answer that signal by asking for the
  // cage.
  rebuildCages();
  emit cageThicknessChanged();
  settled();
}

void LightVis::setCageSize(int step) {
  if (step == cageSize_) return;
  cageSize_ = step;
  rebuildCages();
  emit cageSizeChanged();
  settled();
}

void LightVis::setLvcColor(LightVisColor index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  rebuildCages();
  emit lvcColorChanged(index);
  settled();
}

void LightVis::onScaleChanged(float /*scale*/) {
  // The steps are the same but the sizes derived from them are not, so both signals go out; no
  // stored preference changed, so settled() is not called.
  rebuildCages();
  emit cageThicknessChanged();
  emit cageSizeChanged();
}

}  // namespace JEditor
