#include "sound/sound_visualiser.h"

#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

// One horn on the face of the cube of half size h across the axis, in the direction d (+1 or -1): four
// quads from the face's middle half out to a mouth as wide as the cube at 1.5·h from the centre.
void addHorn(J::Mesh& mesh, unsigned int axis, float d, float h, const J::Shader& shader) {
  const float w = h / 2.0f;
  const float near = d * h;
  const float far = d * 1.5f * h;
  const float sides[4][4][3] = {
      {{near, w, -w}, {far, h, -h}, {far, h, h}, {near, w, w}},
      {{near, -w, w}, {far, -h, h}, {far, -h, -h}, {near, -w, -w}},
      {{near, -w, -w}, {far, -h, -h}, {far, h, -h}, {near, w, -w}},
      {{near, w, w}, {far, h, h}, {far, -h, h}, {near, -w, w}},
  };
  for (const auto& side : sides) {
    VisHelpers::Points points;
    for (const auto& point : side) points.add(VisHelpers::makeVec3f(axis, point[0], point[1], point[2]));
    const Vec3 normal = Maths::cross(points[2] - points[0], points[3] - points[1]);
    VisHelpers::addQuad(mesh, points, normal, shader, true);
  }
}

}  // namespace

SoundVisualiser::SoundVisualiser(VisType type, Visualisee* visualisee) : GeomVisualiser(type, visualisee) {
  rebuild();
  connect(soundVis(), &SoundVis::svcColorChanged, this, &SoundVisualiser::onSvcColorChanged);
  connect(soundVis(), &SoundVis::cageSizeChanged, this, &SoundVisualiser::onCageSizeChanged);
}

SoundVisualiser::~SoundVisualiser() {
  BusyMark busy;
  removeMarker();
}

void SoundVisualiser::onCageSizeChanged() { rebuild(); }
void SoundVisualiser::onSvcColorChanged(SoundVisColor) { rebuild(); }

void SoundVisualiser::removeMarker() {
  if (!marker_.valid()) return;
  removeGeom(marker_);
  marker_.destroy();
  marker_ = J::Mesh();
}

// Markers live in the run time's transient database, so that no save ever stores one.
void SoundVisualiser::rebuild() {
  BusyMark busy;
  removeMarker();
  const float h = soundVis()->markerSize() * 0.5f;
  const J::Shader shader = VisHelpers::uniformShader(soundVis()->colour(type() == 1 ? kSoundActive : kSoundInactive));
  marker_ = J::Mesh::create(nullptr, J::Database::transient());
  if (!marker_.valid()) return;
  marker_.setIntersectable(true);
  marker_.addBox(Maths::Box3f(-h, -h, -h, h, h, h), shader);
  for (unsigned int axis = 0; axis < 3; ++axis) {
    addHorn(marker_, axis, 1.0f, h, shader);
    addHorn(marker_, axis, -1.0f, h, shader);
  }
  addGeom(marker_);
}

}  // namespace JEditor
