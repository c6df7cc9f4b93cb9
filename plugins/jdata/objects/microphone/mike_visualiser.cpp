/*
 * Draws a microphone's marker by placing a shared mesh in a transient group under the microphone's
 * own group. The constructor holds the residency of that parent group, makes the marker group and
 * builds the marker; later signals from MikeVis build only the marker again. Impl keeps the
 * handles, and the destructor undoes the steps in reverse order.
 */
#include "microphone/mike_visualiser.h"

#include <QtCore/QPointer>

#include "common/residency_holds.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jserver/database.h"
#include "jserver/sound_instance.h"
#include "microphone/mike_vis.h"

namespace JEditor {

class MikeVisualiser::Impl {
 public:
  Impl(MikeVisualiser& owner, const J::Microphone& shown)
      : owner_(owner), microphone(shown), manager_(getVisManager()) {}

  void clear() {
    if (marker.valid()) {
      // Unregistering needs the live handle, so it comes before destroy. The QPointer is null once
      // the manager is gone, and the call is then skipped.
      if (manager_) manager_->unregisterObject(marker, &owner_);
      marker.destroy();
    }
    marker = J::Instance();
    // Only the handle is dropped: the mesh belongs to MikeVis and other markers may be using it.
    geometry = J::Mesh();
  }

  void build() {
    BusyMark busy;
    // Clearing comes before the group test, so a build without a group leaves no old marker
    // behind.
    clear();
    if (!group.valid()) return;
    // Kind 1 takes the active microphone's mesh, and every other kind takes the inactive one.
    geometry = mikeVis()->mesh(owner_.kind() == 1);
    marker = J::Instance::create(nullptr, geometry, group, J::Database::transient());
    if (manager_ && marker.valid()) manager_->registerObject(marker, &owner_);
  }

  MikeVisualiser& owner_;
  J::Microphone microphone;
  // The microphone's group when the marker was made, whose residency the visualiser holds.
  J::Group held;
  J::Group group;
  J::Instance marker;
  J::Mesh geometry;

 private:
  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
};

MikeVisualiser::MikeVisualiser(VisType type, InstanceVisualisee* visualisee)
    : VisualiserImpl(type, visualisee),
      impl_(std::make_unique<Impl>(*this, J::Microphone::cast(visualisee->instance()))) {
  {
    BusyMark busy;
    // The group is remembered because release must name the same one that was held, even if the
    // microphone has since been moved to another.
    impl_->held = impl_->microphone.group();
    ResidencyHolds::hold(impl_->held);
    // A microphone without a group gets no marker group, and build, unplug and replug then do
    // nothing to the scene.
    if (impl_->held.valid()) impl_->group = J::Group::create(nullptr, impl_->held, J::Database::transient());
  }
  buildMarker();
  MikeVis* prefs = mikeVis();
  // The slot ignores which colour changed, so either one rebuilds this marker.
  connect(prefs, &MikeVis::mvcColorChanged, this, &MikeVisualiser::buildMarker);
  connect(prefs, &MikeVis::markerSizeChanged, this, &MikeVisualiser::buildMarker);
}

MikeVisualiser::~MikeVisualiser() {
  BusyMark busy;
  // The marker goes before its group, and the hold on the parent group is released last.
  impl_->clear();
  if (impl_->group.valid()) impl_->group.destroy();
  impl_->group = J::Group();
  ResidencyHolds::release(impl_->held);
}

const J::Group& MikeVisualiser::markerGroup() const { return impl_->group; }
const J::Instance& MikeVisualiser::marker() const { return impl_->marker; }
const J::Mesh& MikeVisualiser::geometry() const { return impl_->geometry; }

void MikeVisualiser::buildMarker() { impl_->build(); }

void MikeVisualiser::unplug() {
  BusyMark busy;
  // An invalid parent detaches the group but keeps it and its marker alive for replug.
  if (impl_->group.valid()) impl_->group.setParent(J::Group());
}

void MikeVisualiser::replug() {
  BusyMark busy;
  // The parent is asked of the microphone again, not taken from held.
  if (impl_->group.valid()) impl_->group.setParent(impl_->microphone.group());
}

}  // namespace JEditor
