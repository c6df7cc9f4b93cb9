/*
 * Keeps one marker instance for a camera, inside a transient group of its own under the camera's
 * group. The constructor holds the camera's group and makes the marker group, then builds the
 * marker; a colour or size signal from CameraVis builds it again. unplug and replug move the
 * marker group alone, and the destructor undoes the steps in reverse.
 */
#include "camera/camera_visualiser.h"

#include <QtCore/QPointer>

#include "camera/camera_vis.h"
#include "common/residency_holds.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jserver/database.h"

namespace JEditor {

class CameraVisualiser::Impl {
 public:
  Impl(CameraVisualiser& owner, const J::Camera& shown) : owner_(owner), camera(shown), manager_(getVisManager()) {}

  void clear() {
    if (marker.valid()) {
      // Unregistered while the handle still refers to a live instance; after destroy there would
      // be nothing to name to the manager.
      if (manager_) manager_->unregisterObject(marker, &owner_);
      marker.destroy();
    }
    marker = J::Instance();
    mesh = J::Mesh();
  }

  void build() {
    BusyMark busy;
    clear();
    // A camera without a group when the visualiser was made has no marker group, and so gets no
    // marker.
    if (!group.valid()) return;
    // Kind 1 shows the active camera's model, any other kind the inactive one.
    mesh = cameraVis()->model(owner_.kind() == 1);
    marker = J::Instance::create(nullptr, mesh, group, J::Database::transient());
    if (manager_ && marker.valid()) manager_->registerObject(marker, &owner_);
  }

  CameraVisualiser& owner_;
  J::Camera camera;
  // The camera's group when the marker was made, whose residency the visualiser holds.
  J::Group held;
  J::Group group;
  J::Instance marker;
  J::Mesh mesh;

 private:
  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
};

CameraVisualiser::CameraVisualiser(VisType type, InstanceVisualisee* visualisee)
    : VisualiserImpl(type, visualisee),
      impl_(std::make_unique<Impl>(*this, J::Camera::cast(visualisee->instance()))) {
  {
    BusyMark busy;
    // Kept apart from camera.group(), which can differ later: the release in the destructor must
    // name the same group as this hold.
    impl_->held = impl_->camera.group();
    ResidencyHolds::hold(impl_->held);
    if (impl_->held.valid()) impl_->group = J::Group::create(nullptr, impl_->held, J::Database::transient());
  }
  buildMarker();
  CameraVis* prefs = cameraVis();
  connect(prefs, &CameraVis::cvcColorChanged, this, &CameraVisualiser::buildMarker);
  connect(prefs, &CameraVis::markerSizeChanged, this, &CameraVisualiser::buildMarker);
}

CameraVisualiser::~CameraVisualiser() {
  BusyMark busy;
  // The marker goes before the group that contains it.
  impl_->clear();
  if (impl_->group.valid()) impl_->group.destroy();
  impl_->group = J::Group();
  ResidencyHolds::release(impl_->held);
}

const J::Group& CameraVisualiser::markerGroup() const { return impl_->group; }
const J::Instance& CameraVisualiser::marker() const { return impl_->marker; }
const J::Mesh& CameraVisualiser::mesh() const { return impl_->mesh; }

void CameraVisualiser::buildMarker() { impl_->build(); }

void CameraVisualiser::unplug() {
  BusyMark busy;
  if (impl_->group.valid()) impl_->group.setParent(J::Group());
}

void CameraVisualiser::replug() {
  BusyMark busy;
  // Asks the camera for its present group rather than using held, so a camera moved to another
  // group takes its marker along.
  if (impl_->group.valid()) impl_->group.setParent(impl_->camera.group());
}

}  // namespace JEditor
