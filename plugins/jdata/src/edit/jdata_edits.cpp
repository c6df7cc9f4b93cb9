/*
 * Connects the editing helpers for visibility, instance flags, environments, relocations and
 * deletion to the tool's and the file manager's signals. Opening files rebuilds the instance map
 * and applies the editor's state, saving brackets the write with onUnplug() and onReplug(), and
 * closing restores the user's state before the tables are dropped. Edits change the engine objects
 * or the override tables first and announce the objects afterwards. Visibility changes also leave
 * an undo step, which finds its way back through current().
 */
#include "edit/jdata_edits.h"

#include <algorithm>
#include <iterator>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/object_iterator.h"
#include "jserver/portal.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

JDataEdits* theEdits = nullptr;

// Gives an empty reference when there is no manager; setVisibility() then still does its work but
// records no undo step.
Utils::Ref<HistoryManager> historyManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
}

J::Camera activeCamera() {
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  return cameras ? cameras->activeCamera() : J::Camera();
}

void addInstances(std::vector<J::Object>& out, const J::Group& group) {
  const J::List instances = group.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) out.push_back(instances.at(index));
}

// The object, and for a group its instances; with the subtree bit every group and instance below it too.
std::vector<J::Object> visibilityTargets(const J::Object& object, unsigned int flags) {
  std::vector<J::Object> targets{object};
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return targets;
  addInstances(targets, group);
  // Bit 0 of the flags asks for the subtree; without it only the group and its direct instances
  // are targets.
  if (!(flags & 1u)) return targets;
  const J::List below = group.children(1);
  for (unsigned int index = 0; index < below.size(); ++index) {
    targets.push_back(below.at(index));
    addInstances(targets, J::Group::cast(below.at(index)));
  }
  return targets;
}

// The step holds object handles and the state that was applied, no pointer to the edits object: it
// looks that up on each run and does nothing once it is gone. Undo can simply apply the opposite
// state because the list holds only objects that really switched.
class VisibilityHistory : public HistoryItem {
 public:
  VisibilityHistory(std::vector<J::Object> objects, bool visible) : objects_(std::move(objects)), visible_(visible) {}
  QString undoText() override { return visible_ ? QStringLiteral("Show") : QStringLiteral("Hide"); }
  QString redoText() override { return undoText(); }
  void undo() override { apply(!visible_); }
  void redo() override { apply(visible_); }

 private:
  void apply(bool visible) {
    if (JDataEdits* edits = JDataEdits::current()) edits->applyVisibility(objects_, visible);
  }
  std::vector<J::Object> objects_;
  bool visible_;
};

// Visible, intersectable and disabled are the flags that hiding overrides, so for a hidden
// instance they go into its entry and the instance stays hidden. The other flags are untouched by
// hiding and go straight to the engine. An unknown flag changes nothing.
void setFlag(InstanceOverrides& overrides, J::Instance instance, int flag, bool on) {
  switch (flag) {
    case JDataEdits::kVisible:
      if (InstanceOverrides::Entry* entry = overrides.entryOf(instance)) {
        entry->visible = on;
      } else {
        instance.setVisible(on);
      }
      break;
    case JDataEdits::kIntersectable:
      overrides.setIntersectable(instance, on);
      break;
    case JDataEdits::kCollidee:
      instance.setCollidee(on);
      break;
    case JDataEdits::kCollider:
      instance.setCollider(on);
      break;
    case JDataEdits::kBoundsEvent:
      instance.setBoundsEvent(on);
      break;
    case JDataEdits::kLightable:
      instance.setLightable(on);
      break;
    case JDataEdits::kDisabled:
      overrides.setDisabled(instance, on);
      break;
    default:
      break;
  }
}

}  // namespace

JDataEdits::JDataEdits(JData& tool) : tool_(tool), deletion_(tool), relocations_(tool) { theEdits = this; }

JDataEdits::~JDataEdits() {
  // Only the object that current() gives out clears the pointer, so destroying an older one does
  // not unregister a newer one.
  if (theEdits == this) theEdits = nullptr;
}

JDataEdits* JDataEdits::current() { return theEdits; }

void JDataEdits::connectToProject() {
  connect(&tool_, &JData::jFileOpenCompleted, this, &JDataEdits::onFileOpened);
  connect(&tool_, &JData::objectLifetime, this, &JDataEdits::onObjectLifetime);
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  // Without a file manager the tool's own signals stay connected, but nothing here reacts to
  // saving or closing.
  if (!files) return;
  connect(files.get(), &FileManager::closeClearData, this, &JDataEdits::onCloseClearData);
  connect(files.get(), &FileManager::saveUnplugData, this, &JDataEdits::onUnplug);
  connect(files.get(), &FileManager::saveReplugData, this, &JDataEdits::onReplug);
}

J::Object JDataEdits::duplicate(const J::Object& object) {
  // A builder that cannot create objects yields null from the cast, and the result is then an
  // invalid object.
  auto* creator = dynamic_cast<JOIBCreateObject*>(findObjectItemBuilder(object));
  if (!object.valid() || !creator) return {};
  // The copy goes beside the original: a group under the same parent, an instance in the same
  // group. For any other kind the parent stays invalid.
  J::Object parent;
  if (J::Group::cast(object).valid()) parent = J::Group::cast(object).parent();
  if (J::Instance::cast(object).valid()) parent = J::Instance::cast(object).group();
  const J::Object made = creator->createObject(object, parent);
  if (made.valid()) tool_.objectCreated(made, true);
  return made;
}

J::Database JDataEdits::database(const J::Object& object) const {
  // A relocation still pending decides the answer, so the caller sees the database chosen for the
  // object before the move is carried out.
  const J::Database target = relocations_.pendingTarget(object);
  return target.valid() ? target : J::Database::find(object);
}

// The undo step switches back only the targets that this step switched: the others keep the state they had.
// A step that switched none is no step.
void JDataEdits::setVisibility(const J::Object& object, bool visible, unsigned int flags) {
  if (!object.valid() || !object.isPersistent()) return;
  const std::vector<J::Object> targets = visibilityTargets(object, flags);
  std::vector<J::Object> switched;
  // This has to run before applyVisibility(), while the old state can still be read. Hiding a
  // group that holds A, already hidden, and B, shown, records the group and B; undo shows these
  // two and leaves A hidden.
  std::copy_if(targets.begin(), targets.end(), std::back_inserter(switched),
               [this, visible](const J::Object& target) { return overrides_.isHidden(target) == visible; });
  applyVisibility(targets, visible);
  if (switched.empty()) return;
  if (const Utils::Ref<HistoryManager> history = historyManager()) {
    history->add(Utils::Ref<HistoryItem>(new VisibilityHistory(std::move(switched), visible)));
  }
}

void JDataEdits::applyVisibility(const std::vector<J::Object>& objects, bool visible) {
  {
    // The inner scope ends the busy mark before the objects are announced.
    BusyMark busy;
    for (const J::Object& object : objects) overrides_.setHidden(object, !visible);
  }
  // What is hidden never reaches the files: what shows the objects hears of it, their files stay unchanged.
  for (const J::Object& object : objects) {
    // An undo step can outlive its objects, so handles that are no longer valid are passed over.
    if (!object.valid()) continue;
    onObjectChanged(object);
    emit tool_.objectChanged(object);
  }
}

void JDataEdits::setInstancesFlag(const J::Geom& geom, int flag, bool on) {
  // The list is a copy, so listeners that make or destroy instances during the announcements
  // cannot disturb the loops.
  const std::vector<J::Instance> instances = geomInstances_.of(geom);
  {
    BusyMark busy;
    for (const J::Instance& instance : instances) setFlag(overrides_, instance, flag, on);
  }
  for (const J::Instance& instance : instances) {
    // Unlike hiding, these flags belong to the stored instance, so each one is marked changed as
    // well as announced.
    tool_.markChanged(instance);
    tool_.onObjectChanged(instance);
  }
}

void JDataEdits::resetInstanceBoxes(const J::Geom& geom) {
  const std::vector<J::Instance> instances = geomInstances_.of(geom);
  {
    BusyMark busy;
    for (J::Instance instance : instances) instance.resetBox();
  }
  for (const J::Instance& instance : instances) {
    tool_.markChanged(instance);
    tool_.onObjectChanged(instance);
  }
}

void JDataEdits::setBackgroundOverride(bool on) { environments_.setOverride(on, activeCamera()); }

void JDataEdits::onObjectChanged(const J::Object& object) {
  if (!environments_.overrideOn() || !object.valid()) return;
  const J::Camera camera = activeCamera();
  // Only a change of the active camera can move the far clip that the fog follows; other objects
  // are ignored.
  if (camera == object) environments_.followCamera(camera);
}

// Portals stored with load-through off join the set and go on in the engine; the map of the geometries'
// instances is made again; the background override comes back over the zones.
void JDataEdits::onFileOpened() {
  geomInstances_.rebuild();
  // Each instance is tried as a portal; takeLoadThrough() ignores the invalid handle that the cast
  // gives for the others.
  for (const J::Instance& instance : everyPlacedInstance())
    overrides_.takeLoadThrough(J::PortalInstance::cast(instance));
  // This takes the override down and puts it up again, so that zones which came with the file are
  // covered too.
  environments_.reapply(activeCamera());
}

// The files that close may still be saved: the user's state goes back first.
void JDataEdits::onCloseClearData() {
  onUnplug();
  // The tables are emptied only now because onUnplug() reads them. The zones also have their own
  // environments back before environments_.clear() destroys the override.
  overrides_.clear();
  geomInstances_.clear();
  environments_.clear();
  relocations_.clear();
}

void JDataEdits::onUnplug() {
  relocations_.carryOut();
  overrides_.unplug();
  environments_.unplug();
}

// Relocations have no counterpart here: carryOut() is not reversed after the save, while flags and
// environments return to the editor's state.
void JDataEdits::onReplug() {
  overrides_.replug();
  environments_.replug();
}

void JDataEdits::onObjectLifetime(const J::Object& object, bool created) {
  // An invalid object announced as created names no single instance, so the whole map is made
  // again; an invalid one announced as going falls through and is ignored by the map.
  if (!object.valid() && created) {
    geomInstances_.rebuild();
    return;
  }
  geomInstances_.onLifetime(object, created);
}

}  // namespace JEditor
