/*
 * Carries out the interactive creation of instances: ask the user, have the engine make the
 * objects, then pass the result on. A cancelled prompt or a refusal by the engine ends the work
 * with an invalid object. Creation at a picked point runs through a Placement, which
 * choosePlacement fills, makeGroup turns into a group, and announce follows by reporting both
 * objects to the scene-data tool. The variants with and without geometry differ mainly in the
 * maker function they are given.
 */
#include "instance/instance_creation.h"

#include "common/object_creation.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/group_pre_requisites.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/camera_layer.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// One undo step for what the caller makes while it lives.
Utils::Ref<HistoryContext> oneStep(const char* text) {
  // Either manager may be absent; the result is then an empty reference and the caller carries on
  // without an undo step.
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  return history ? history->createContext(text, text) : Utils::Ref<HistoryContext>();
}

// What the user chose for a new group at a pick, and the creation root of the chosen zone.
struct Placement {
  Maths::Vec3<float> position;
  QString groupName;
  QString instanceName;
  J::Geom geom;
  J::Database database;
  // Not asked of the user but looked up from the chosen zone; the new group becomes its child.
  J::Group root;
};

// False when the user cancelled or the zone has no creation root.
bool choosePlacement(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                     const J::RayInfo& pick, const J::Group& group, Placement& placement) {
  J::Zone zone;
  if (!GetGroupInstPreRequisites(builder, allowed, pick, group, placement.position, placement.groupName,
                                 placement.instanceName, placement.geom, placement.database, zone)) {
    return false;
  }
  JData* tool = getJData();
  // With no tool the root stays invalid and the placement fails, so a true result also means that
  // the tool was there.
  placement.root = tool ? tool->creationRoot(zone) : J::Group();
  return placement.root.valid();
}

// The new group at the chosen position; invalid when the engine refuses.
J::Group makeGroup(const Placement& placement) {
  J::Group placed = J::Group::create(placement.groupName.toUtf8().constData(), placement.root, placement.database);
  // The position goes with the root of the group's zone, not with placement.root, the parent it
  // was created under. It is set only once the group is known to exist.
  if (placed.valid()) placed.setPosition(placement.position, placed.zone().root());
  return placed;
}

// Both announced, the group first, inside one undo step of that text.
J::Object announce(const J::Group& placed, const J::Instance& made, const char* stepText) {
  // Used without a test because both callers come through choosePlacement, which fails when there
  // is no tool.
  JData* tool = getJData();
  // Held in a named variable so that the step stays open across both announcements; a temporary
  // would close it at once.
  const Utils::Ref<HistoryContext> step = oneStep(stepText);
  tool->objectCreated(placed, true);
  tool->objectCreated(made, true);
  return made;
}

}  // namespace

// Adds to an existing group, so nothing has to be undone when the engine refuses. The tool hears
// of the changed group rather than of the new instance, and no undo step is opened here.
J::Object createInstanceInGroup(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                const J::Group& group, const MakeInstance& make) {
  QString name;
  J::Geom geom;
  J::Database database;
  if (!GetInstancePreRequisites(builder, allowed, group, name, geom, database)) return J::Object();
  J::Instance made;
  {
    BusyMark busy;
    made = make(name.toUtf8().constData(), geom, group, database);
  }
  if (!made.valid()) return J::Object();
  if (JData* tool = getJData()) tool->onObjectChanged(made.group());
  return made;
}

J::Object createGroupAndInstance(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                 const J::RayInfo& pick, const J::Group& group, const MakeInstance& make,
                                 const char* stepText) {
  Placement placement;
  if (!choosePlacement(builder, allowed, pick, group, placement)) return J::Object();
  J::Group placed = makeGroup(placement);
  if (!placed.valid()) return J::Object();
  const J::Instance made =
      make(placement.instanceName.toUtf8().constData(), placement.geom, placed, placement.database);
  if (!made.valid()) {
    // The group was made only for this instance, so it goes too; otherwise an empty group would
    // stay in the scene. Neither object has been announced yet.
    placed.destroy();
    return J::Object();
  }
  return announce(placed, made, stepText);
}

J::Object createGeomlessInstance(JObjectItemBuilder* builder, const GeomlessKind& kind, const J::Object& source,
                                 const J::Object& parent) {
  QString name;
  J::Database database;
  if (!askNameAndDatabase(builder, source, parent, name, database)) return J::Object();
  // Starts after the prompt, so the editor is not marked busy while the user is still answering,
  // and lasts until the function returns.
  BusyMark busy;
  const J::Group context = J::Group::cast(parent);
  // The chosen database in both cases: an empty handle would leave the choice to the run time.
  if (!source.valid()) return kind.make(name.toUtf8().constData(), context, database);
  // A parent that is not a group casts to an invalid handle, and the copy then joins its source:
  // copying from group A with a non-group parent lands in A.
  const J::Group group = context.valid() ? context : kind.cast(source).group();
  const J::Instance made = kind.make(name.toUtf8().constData(), group, database);
  if (made.valid()) kind.copy(source, made);
  return made;
}

J::Object createGeomlessInstanceAtPick(JObjectItemBuilder* builder, const GeomlessKind& kind, const J::RayInfo& pick,
                                       const J::Group& group, const char* stepText) {
  Placement placement;
  // The list of geometry builders is empty because there is no geometry to choose; placement.geom
  // is not read afterwards.
  if (!choosePlacement(builder, {}, pick, group, placement)) return J::Object();
  J::Group placed;
  J::Instance made;
  {
    // The block covers both engine calls and ends before the announcement; the early returns
    // inside it end the busy mark as well.
    BusyMark busy;
    placed = makeGroup(placement);
    if (!placed.valid()) return J::Object();
    made = kind.make(placement.instanceName.toUtf8().constData(), placed, placement.database);
    if (!made.valid()) {
      placed.destroy();
      return J::Object();
    }
  }
  return announce(placed, made, stepText);
}

}  // namespace JEditor
