/*
 * Reduces a camera or zone to its concept name and finds the object again by that name on apply(),
 * so the snapshot does not hold the object itself. zone_ decides which cast is tried and which
 * signal goes out.
 */
#include "camera/camera_change_data.h"

#include "jserver/concept.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

QString conceptNameOf(const J::Object& object) {
  return QString::fromUtf8(static_cast<const char*>(J::Concept(object).name()));
}

}  // namespace

CameraChangeData::CameraChangeData(const J::Camera& camera, bool lock)
    : zone_(false), lock_(lock), conceptName_(conceptNameOf(camera)) {}

CameraChangeData::CameraChangeData(const J::Zone& zone) : zone_(true), lock_(false), conceptName_(conceptNameOf(zone)) {}

CameraChangeData::~CameraChangeData() = default;

void CameraChangeData::apply() {
  BusyBracket busy;
  if (conceptName_.isEmpty()) return;
  const J::Object object = J::Concept(conceptName_.toUtf8().constData()).object();
  if (zone_) {
    const J::Zone zone = J::Zone::cast(object);
    // The false turns history off, so that repeating a choice does not record a further step.
    if (zone.valid()) emit setZone(zone, false);
    return;
  }
  const J::Camera camera = J::Camera::cast(object);
  if (camera.valid()) emit setCamera(camera, lock_, false);
}

}  // namespace JEditor
