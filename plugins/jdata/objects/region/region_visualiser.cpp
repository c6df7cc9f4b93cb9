/*
 * Draws a region in the 3-D screen, either as a plain box or, for an active instance, as six
 * arrows and face quads with which the box can be dragged. In the second form the real instance is
 * hidden while the markers stand in for it. A press starts recording property changes, each move
 * writes the box straight to the region, and the release turns the whole drag into one undo step.
 * Changes travel to JData by objectChanged and may come back from it, which updating_ guards
 * against during a drag. The constructor starts the Impl and the destructor stops it.
 */
#include "region/region_visualiser.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/je_event.h"
#include "jemanager/je_screen.h"
#include "jemanager/manager.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/matrix3f.h"
#include "jserver/camera_layer.h"
#include "jserver/database.h"
#include "jserver/zone.h"
#include "region/region_handles.h"
#include "vis/facing.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

// One past the last handle, so the range checks in light() and placeHandle() reject it without a
// test of their own.
constexpr unsigned int kNone = RegionHandles::kNone;
constexpr VisType kActiveMark = 1;

template <class Handle>
void destroyAll(std::vector<Handle>& made) {
  // Handles whose object has already gone are skipped, and the list is empty afterwards, so a
  // second call does nothing.
  for (Handle& each : made) {
    if (each.valid()) each.destroy();
  }
  made.clear();
}

template <class Handle>
void destroyOne(Handle& made) {
  if (made.valid()) made.destroy();
  made = Handle();
}

Maths::Color4b colourOf(RegionVisColor index) { return regionVis()->colour(index); }

}  // namespace

class RegionVisualiser::Impl {
 public:
  explicit Impl(RegionVisualiser& owner) : owner_(owner), manager_(getVisManager()), tool_(getJData()) {}

  void start();
  void stop();
  void abandonDrag();

  // Both conditions are needed: a marker of the active kind without an instance still shows the
  // plain box.
  bool handleMode() const { return owner_.kind() == kActiveMark && owner_.instanced(); }
  J::Region region() const;
  J::Instance instance() const;
  // While this holds, hover, press, drag and release are ignored. A read-only region therefore
  // shows its handles, but they neither light up nor move.
  bool deaf() const { return !handleMode() || readOnly_; }

  void buildHandles();
  void destroyHandles();
  void placeHandle(unsigned int handle);
  void placeHandles();
  void buildQuads();
  void destroyQuads();
  void buildBox();
  void destroyBox();

  void hover(bool entered, const J::RayInfo* hit);
  void press(const J::RayInfo* hit);
  void drag(const PointerEvent& event);
  void release();
  void changedElsewhere();

  RegionVisualiser& owner_;
  // Taken when made: the tools may be on their way out when the visualiser goes.
  QPointer<VisManager> manager_;
  QPointer<JData> tool_;
  Parts parts_;
  unsigned int hovered_ = kNone;
  // Begins as the pick of the press; each accepted move then shifts its point to where the drag
  // has got, so the next move is measured from there.
  J::RayInfo pressHit_;
  // Records the region's properties from press to release.
  Utils::Ref<JObjectPropsHistory> tracker_;
  // Set once a move of the current drag has written the box.
  bool changed_ = false;
  // True while drag() announces its own change, so that the echo does not rebuild the handles
  // under the pointer.
  bool updating_ = false;
  // False until the first move has found a plane to drag in.
  bool dragBegun_ = false;
  Vec3 planeNormal_{0.0f, 0.0f, 0.0f};
  bool instanceHidden_ = false;
  bool readOnly_ = false;

 private:
  unsigned int handleOf(const J::Object& object) const;
  void light(unsigned int handle, bool on);
  void announce();
  void hideInstance();
  void showInstance();
};

// A region may be shown through an instance or through a cluster, and both carry the geometry. Any
// other visualisee gives an invalid handle, as it does in instance(), which knows only the first
// form.
J::Region RegionVisualiser::Impl::region() const {
  const auto* shown = dynamic_cast<const InstancedGeomVisualisee*>(owner_.theVisualisee());
  if (shown) return J::Region::cast(shown->geom());
  const auto* clustered = dynamic_cast<const ClusterVisualisee*>(owner_.theVisualisee());
  return clustered ? J::Region::cast(clustered->geom()) : J::Region();
}

J::Instance RegionVisualiser::Impl::instance() const {
  const auto* shown = dynamic_cast<const InstancedGeomVisualisee*>(owner_.theVisualisee());
  return shown ? shown->instance() : J::Instance();
}

void RegionVisualiser::Impl::start() {
  if (!handleMode()) {
    buildBox();
    return;
  }
  // Asked once here, so a later change of the read-only state does not reach this visualiser.
  readOnly_ = tool_ && tool_->isReadOnly(region());
  hideInstance();
  buildHandles();
}

void RegionVisualiser::Impl::stop() {
  // The drag ends first, while the handles and the region are still there for the undo to work on.
  // The instance is shown again only once the markers are gone.
  abandonDrag();
  destroyHandles();
  destroyBox();
  if (handleMode()) showInstance();
}

// A drag that the region's or its instance's going cuts short adds no step, and so leaves the region's box as
// it was before the press.
void RegionVisualiser::Impl::abandonDrag() {
  const Utils::Ref<JObjectPropsHistory> item = std::move(tracker_);
  // Undone only if a move really wrote the box. Clearing changed_ below also means that a release
  // still to come announces nothing.
  if (item && changed_ && region().valid() && item->finish()) item->undo();
  changed_ = false;
}

// An instance the user had hidden already stays the user's: only one shown now is hidden, and remembered.
void RegionVisualiser::Impl::hideInstance() {
  JData* tool = tool_.data();
  const J::Instance shown = instance();
  if (!tool || !shown.valid() || tool->isHidden(shown)) return;
  bool pickable = false;
  {
    BusyMark busy;
    pickable = shown.intersectable();
  }
  // An instance that cannot be picked is left visible and is not remembered as hidden.
  if (!pickable) return;
  tool->setVisibility(shown, false, 0);
  // Read back rather than assumed, so that showInstance() acts only if the hiding took effect.
  instanceHidden_ = tool->isHidden(shown);
}

// Shown again only while still hidden as this visualiser left it (a deletion shows it on its own).
void RegionVisualiser::Impl::showInstance() {
  JData* tool = tool_.data();
  const J::Instance hidden = instance();
  if (!instanceHidden_ || !tool || !hidden.valid() || !tool->isHidden(hidden)) return;
  instanceHidden_ = false;
  tool->setVisibility(hidden, true, 0);
}

void RegionVisualiser::Impl::buildHandles() {
  const J::Group marker = owner_.markerGroup();
  if (!marker.valid()) return;
  const float size = regionVis()->handleSize();
  const J::Database transient = J::Database::transient();
  BusyMark busy;
  // Two meshes serve all six handles. Each handle group holds one instance of either mesh, and
  // lighting a handle only swaps which of the two is visible.
  parts_.unselHandleMesh = RegionHandles::arrowMesh(size, colourOf(kUnselHandle));
  parts_.selHandleMesh = RegionHandles::arrowMesh(size, colourOf(kSelHandle));
  for (unsigned int handle = 0; handle < RegionHandles::kCount; ++handle) {
    J::Group group = J::Group::create(nullptr, marker, transient);
    if (handle > 0) group.setOrientation(RegionHandles::orientation(handle), J::Group());
    parts_.handleGroups.push_back(group);
    J::Instance lit = J::Instance::create(nullptr, parts_.selHandleMesh, group, transient);
    lit.setVisible(false);
    parts_.selHandles.push_back(lit);
    const J::Instance unlit = J::Instance::create(nullptr, parts_.unselHandleMesh, group, transient);
    parts_.unselHandles.push_back(unlit);
    // Both instances are registered to this visualiser, so a pick reaches it whether the handle is
    // lit or not.
    if (manager_) {
      manager_->registerObject(lit, &owner_);
      manager_->registerObject(unlit, &owner_);
    }
  }
  // Position and quads come last because they work on the handle groups made in the loop.
  placeHandles();
  buildQuads();
  // hovered_ survives a rebuild, so the handle under the pointer is lit again after a change of
  // size or colour.
  if (hovered_ != kNone) light(hovered_, true);
}

// Takes things down from the users to the used: quads and arrow instances, then the arrow meshes,
// and last the groups they stood in. Each instance is unregistered before it is destroyed, while
// its handle still names it.
void RegionVisualiser::Impl::destroyHandles() {
  destroyQuads();
  BusyMark busy;
  for (std::vector<J::Instance>* handles : {&parts_.selHandles, &parts_.unselHandles}) {
    for (const J::Instance& handle : *handles) {
      if (manager_) manager_->unregisterObject(handle, &owner_);
    }
    destroyAll(*handles);
  }
  destroyOne(parts_.unselHandleMesh);
  destroyOne(parts_.selHandleMesh);
  destroyAll(parts_.handleGroups);
}

void RegionVisualiser::Impl::placeHandle(unsigned int handle) {
  if (handle >= parts_.handleGroups.size()) return;
  BusyMark busy;
  const Maths::Box3f box = region().box();
  parts_.handleGroups[handle].setPosition(RegionHandles::position(box, handle), J::Group());
}

void RegionVisualiser::Impl::placeHandles() {
  for (unsigned int handle = 0; handle < parts_.handleGroups.size(); ++handle) placeHandle(handle);
}

void RegionVisualiser::Impl::buildQuads() {
  // The extents are built into the meshes, so a changed box needs new quads; clearing first lets
  // the method be called again at will.
  destroyQuads();
  const J::Database transient = J::Database::transient();
  BusyMark busy;
  const Maths::Box3f box = region().box();
  for (unsigned int handle = 0; handle < parts_.handleGroups.size(); ++handle) {
    const J::Mesh quad = RegionHandles::quadMesh(RegionHandles::quadHalfExtents(box, handle), colourOf(kActiveBox));
    parts_.quadMeshes.push_back(quad);
    parts_.quadInstances.push_back(J::Instance::create(nullptr, quad, parts_.handleGroups[handle], transient));
  }
}

void RegionVisualiser::Impl::destroyQuads() {
  BusyMark busy;
  destroyAll(parts_.quadInstances);
  destroyAll(parts_.quadMeshes);
}

void RegionVisualiser::Impl::buildBox() {
  destroyBox();
  const J::Region shown = region();
  // For a region that has gone the old box is removed and none takes its place.
  if (!shown.valid()) return;
  BusyMark busy;
  J::Mesh box = J::Mesh::create(nullptr, J::Database::transient());
  box.addBox(shown.box(), VisHelpers::uniformShader(colourOf(kInactiveBox)));
  parts_.boxMesh = box;
  owner_.addGeom(box);
}

void RegionVisualiser::Impl::destroyBox() {
  if (!parts_.boxMesh.valid()) return;
  BusyMark busy;
  // Taken from the owner before it is destroyed, so the owner does not keep a dead mesh.
  owner_.removeGeom(parts_.boxMesh);
  destroyOne(parts_.boxMesh);
}

unsigned int RegionVisualiser::Impl::handleOf(const J::Object& object) const {
  if (!object.valid()) return kNone;
  for (unsigned int handle = 0; handle < parts_.selHandles.size(); ++handle) {
    // Either instance of the pair identifies the handle, since which one is hit depends on whether
    // it is lit.
    if (parts_.selHandles[handle] == object || parts_.unselHandles[handle] == object) return handle;
  }
  return kNone;
}

void RegionVisualiser::Impl::light(unsigned int handle, bool on) {
  if (handle >= parts_.selHandles.size()) return;
  BusyMark busy;
  parts_.selHandles[handle].setVisible(on);
  parts_.unselHandles[handle].setVisible(!on);
}

void RegionVisualiser::Impl::hover(bool entered, const J::RayInfo* hit) {
  // Without a pick the lit handle stays as it is, even when the pointer leaves.
  if (!hit || deaf()) return;
  if (!entered) {
    light(hovered_, false);
    hovered_ = kNone;
    return;
  }
  // A pick on something other than a handle gives kNone, which puts out the old handle and lights
  // no new one.
  const unsigned int handle = handleOf(hit->instance);
  if (handle == hovered_) return;
  light(hovered_, false);
  hovered_ = handle;
  light(hovered_, true);
}

// The pointer manager announces the pointer's coming per visualiser, not per handle: a press on a handle
// lights that one, so that the drag moves the face that was pressed.
void RegionVisualiser::Impl::press(const J::RayInfo* hit) {
  if (deaf()) return;
  pressHit_ = hit ? *hit : J::RayInfo();
  if (handleOf(pressHit_.instance) != kNone) hover(true, &pressHit_);
  // Recording starts before any move can write the box, so the step holds the state from before
  // the drag.
  tracker_ = tool_ ? tool_->trackPropertyChanges(region()) : Utils::Ref<JObjectPropsHistory>();
  planeNormal_ = Vec3(0.0f, 0.0f, 0.0f);
  changed_ = false;
  dragBegun_ = false;
}

void RegionVisualiser::Impl::drag(const PointerEvent& event) {
  // A press beside the handles leaves nothing hovered, and the moves after it change nothing.
  if (deaf() || hovered_ == kNone) return;
  JeCameraLayer* layer = JeCameraLayer::cast(event.layer());
  J::Region dragged = region();
  const J::Group marker = owner_.markerGroup();
  if (!layer || !dragged.valid() || !marker.valid()) return;
  const unsigned int a = RegionHandles::axisOf(hovered_);
  const Vec3 p0 = pressHit_.point;
  // The plane is chosen on the first move and kept until the release, so the motion does not jump
  // when another plane would face the camera better. If none is found, the next move tries again.
  if (!dragBegun_) {
    const J::Zone zone = marker.zone();
    const J::Group root = zone.valid() ? zone.root() : J::Group();
    const Maths::Matrix3f rotation(marker.orientation(root));
    if (!pickCameraFacingAxis(layer, a, p0, rotation, planeNormal_)) return;
    dragBegun_ = true;
  }
  const Vec3 p1 = layer->dragPointInPlane(event.layerPos(), p0, planeNormal_);
  Vec3 l0 = MathsHelpers::localPos(p0, marker);
  const Vec3 l1 = MathsHelpers::localPos(p1, marker);
  const Maths::Box3f box = dragged.box();
  // Only the component along the handle's axis counts. With x from 1 to 4, grabbed at 4.2 and the
  // pointer at -1, the raw move of -5.2 is cut to -3. The grab point becomes 1.2, so the face
  // stays at 1 until the pointer is past 1.2 again; at 2 it moves out to 1.8.
  const float d = RegionHandles::clampedMove(box, hovered_, l1[a] - l0[a]);
  l0[a] += d;
  const Vec3 reached = MathsHelpers::worldPos(l0, marker);
  // Tested before anything is written: a refused move leaves both the box and the grab point as
  // they were.
  if (!isFacingCamera(layer, reached, planeNormal_)) return;
  {
    BusyMark busy;
    dragged.setBox(RegionHandles::moved(box, hovered_, d));
  }
  // Only the dragged handle follows at once. The other handles and the quad sizes wait for the
  // change announced at the release.
  placeHandle(hovered_);
  changed_ = true;
  pressHit_.point = reached;
  updating_ = true;
  emit owner_.objectChanged(dragged);
  updating_ = false;
}

void RegionVisualiser::Impl::release() {
  if (deaf()) return;
  const Utils::Ref<JObjectPropsHistory> item = std::move(tracker_);
  // The whole drag becomes a single history entry, and only if finish() reports that there is
  // something to record.
  if (item && item->finish()) {
    Manager* manager = Manager::instance();
    if (const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>()) {
      history->add(item);
    }
  }
  if (!changed_) return;
  changed_ = false;
  announce();
}

// Handles and quads follow the region anew, and its instances take its box again.
void RegionVisualiser::Impl::announce() {
  const J::Region changed = region();
  // Sent with updating_ false, unlike the signals of the drag, so when it comes back through JData
  // the handles and quads are rebuilt.
  emit owner_.objectChanged(changed);
  if (tool_) tool_->resetInstanceBoxes(changed);
}

void RegionVisualiser::Impl::changedElsewhere() {
  if (!handleMode()) {
    buildBox();
    return;
  }
  // The plain box above has no such guard because it is never the source of a drag.
  if (updating_) return;
  placeHandles();
  buildQuads();
}

RegionVisualiser::RegionVisualiser(VisType type, Visualisee* visualisee)
    : GeomVisualiser(type, visualisee), impl_(std::make_unique<Impl>(*this)) {
  // Runs in the constructor body, when the base class that start() asks for kind and visualisee is
  // complete.
  impl_->start();
  RegionVis* prefs = regionVis();
  connect(prefs, &RegionVis::dhSizeChanged, this, &RegionVisualiser::onDhSizeChanged);
  connect(prefs, &RegionVis::rvcColorChanged, this, &RegionVisualiser::onRvcColorChanged);
  if (JData* tool = impl_->tool_.data()) {
    connect(tool, &JData::objectChanged, this, &RegionVisualiser::onObjectChanged);
    // Together with the connection above this forms a loop: a change announced here can return to
    // onObjectChanged().
    connect(this, &RegionVisualiser::objectChanged, tool, &JData::onObjectChanged);
  }
}

// Stopping here, before the members and the base go, lets stop() still use the owner, for instance
// to remove the box mesh.
RegionVisualiser::~RegionVisualiser() { impl_->stop(); }

bool RegionVisualiser::handleMode() const { return impl_->handleMode(); }
void RegionVisualiser::abandonDrag() { impl_->abandonDrag(); }
J::Region RegionVisualiser::region() const { return impl_->region(); }
J::Instance RegionVisualiser::instance() const { return impl_->instance(); }
const RegionVisualiser::Parts& RegionVisualiser::parts() const { return impl_->parts_; }
unsigned int RegionVisualiser::hovered() const { return impl_->hovered_; }
bool RegionVisualiser::readOnly() const { return impl_->readOnly_; }

void RegionVisualiser::onButtonPress(const PointerEvent&, const J::RayInfo* pick) { impl_->press(pick); }
void RegionVisualiser::onButtonRelease(const PointerEvent&) { impl_->release(); }
void RegionVisualiser::onPosition(const PointerEvent& event) { impl_->drag(event); }
void RegionVisualiser::onMouseOver(const PointerEvent&, bool entered, const J::RayInfo* pick) {
  impl_->hover(entered, pick);
}

void RegionVisualiser::onObjectChanged(const J::Object& object) {
  const J::Region shown = region();
  // JData reports changes of other objects too; only those of the region shown here count.
  if (shown.valid() && object == shown) impl_->changedElsewhere();
}

void RegionVisualiser::onDhSizeChanged() {
  if (!handleMode()) return;
  // The size is built into the arrow meshes, so a new step or scene scale needs new ones.
  impl_->destroyHandles();
  impl_->buildHandles();
}

void RegionVisualiser::onRvcColorChanged(RegionVisColor index) {
  // The inactive colour belongs to the plain box and the other three to the handles and quads, so
  // a change that does not concern the form on show costs nothing.
  if (handleMode() && index != kInactiveBox) {
    impl_->destroyHandles();
    impl_->buildHandles();
    return;
  }
  if (!handleMode() && index == kInactiveBox) impl_->buildBox();
}

}  // namespace JEditor
