/*
 * Deletes an object together with what depends on it, and records snapshots from which undo
 * rebuilds them. deleteObject first asks the object's builder and then the user, sorts the
 * affected objects into those that go and those that stay, takes the snapshots of both, and only
 * then destroys. The list of going objects has parents before children: destruction walks it
 * backwards, recreation forwards. DeleteHistory keeps that order and handles the staying users
 * separately, since their links can be restored only once their targets exist.
 */
#include "edit/deletion.h"

#include <algorithm>

#include "edit/delete_dlg_impl.h"
#include "edit/jdata_edits.h"
#include "edit/object_text.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "log_category.h"

namespace JEditor {

namespace {

// Null when the object has no builder or its builder cannot create and destroy.
JOIBCreateObject* destroyerOf(const J::Object& object) {
  return dynamic_cast<JOIBCreateObject*>(findObjectItemBuilder(object));
}

// A group named goes with the object; an instance named goes only when it shows the object or hangs in it,
// else it merely refers to it (a sound instance or a microphone whose effect override the object is).
bool goesWith(const J::Object& object, const J::Object& other) {
  if (J::Group::cast(other).valid()) return true;
  const J::Instance instance = J::Instance::cast(other);
  return instance.valid() && (J::Object(instance.geom()) == object || J::Object(instance.group()) == object);
}

// Skips invalid handles and repeats, so an object reached by two ways is destroyed and recorded
// once.
void addOnce(std::vector<J::Object>& list, const J::Object& object) {
  if (object.valid() && std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

// The group's descendant groups and every instance below it, parents first.
void addSubtree(std::vector<J::Object>& list, const J::Group& group) {
  const J::List instances = group.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) addOnce(list, instances.at(index));
  const J::List children = group.children(0);
  for (unsigned int index = 0; index < children.size(); ++index) {
    const J::Group child = J::Group::cast(children.at(index));
    addOnce(list, child);
    addSubtree(list, child);
  }
}

// What the deletion takes: the object first, then what goes with it, each once and parents before children.
std::vector<J::Object> goingWith(const J::Object& object, const std::vector<J::Object>& affected) {
  std::vector<J::Object> going{object};
  // The builder need not name what hangs below a group; the walk adds it.
  if (J::Group::cast(object).valid()) addSubtree(going, J::Group::cast(object));
  for (const J::Object& other : affected) {
    if (!goesWith(object, other)) continue;
    addOnce(going, other);
    if (J::Group::cast(other).valid()) addSubtree(going, J::Group::cast(other));
  }
  return going;
}

// Null when there is no builder or it offers no data; callers leave such an object out of the undo
// step.
Utils::Ref<JObjectData> snapshotOf(const J::Object& object) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  Utils::Ref<JObjectData> snapshot = builder ? builder->createData() : Utils::Ref<JObjectData>();
  if (snapshot) snapshot->read(object, false);
  return snapshot;
}

void showRefusal(const J::Object& object, const QString& reason) {
  Prompter::Message message;
  message.kind = Prompter::Kind::Warning;
  message.caption = QObject::tr("Can't delete %1").arg(describeObject(object));
  message.text = reason;
  Prompter::current().message(message);
}

void addToHistory(const Utils::Ref<HistoryItem>& item) {
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (history) history->add(item);
}

}  // namespace

// Asks the same question as deleteObject but drops the reason and the affected objects, so it
// shows no message.
bool Deletion::canDelete(const J::Object& object) const {
  JOIBCreateObject* destroyer = destroyerOf(object);
  Utils::Vector<J::Object> affected;
  QString reason;
  return destroyer && destroyer->canDestroy(object, affected, reason);
}

bool Deletion::deleteObject(const J::Object& object, int flags) {
  JOIBCreateObject* destroyer = destroyerOf(object);
  if (!object.valid() || !destroyer) return false;
  Utils::Vector<J::Object> named;
  QString reason;
  if (!destroyer->canDestroy(object, named, reason)) {
    showRefusal(object, reason);
    return false;
  }
  std::vector<J::Object> affected;
  for (unsigned int index = 0; index < named.count(); ++index) {
    // The builder may name the object itself; it is kept apart because it heads the dialog's list
    // and the list of going objects.
    if (named[index] != object) addOnce(affected, named[index]);
  }
  QStringList users;
  // Connected slots fill the list during the emit, which works only with direct connections.
  emit tool_.listObjectOtherUsers(object, users);
  users.removeDuplicates();
  // With kAsk the user sees the other users and decides; without it, a single other user is enough
  // to stop the deletion, with a warning in the log.
  if (flags & kAsk) {
    QStringList texts;
    for (const J::Object& other : affected) texts.append(describeObject(other));
    DeleteDlgImpl question(describeObject(object), texts, users);
    if (Prompter::current().runForm(question) != QDialog::Accepted) return false;
  } else if (!users.isEmpty()) {
    const QString text = QStringLiteral("%1 was not deleted: it is used by %2")
                             .arg(describeObject(object), users.join(QStringLiteral(", ")));
    JEJDATA_WARNING("%s", text.toUtf8().constData());
    return false;
  }
  // The users stay but lose their link to the object, as they are now: their snapshots give it back on undo.
  std::vector<J::Object> staying;
  // Taken before anything is destroyed, while the links are still in place.
  std::vector<Utils::Ref<JObjectData>> userSnapshots;
  for (const J::Object& other : affected) {
    if (goesWith(object, other)) continue;
    staying.push_back(other);
    if (const Utils::Ref<JObjectData> snapshot = snapshotOf(other)) userSnapshots.push_back(snapshot);
  }
  const std::vector<J::Object> going = goingWith(object, affected);
  std::vector<Utils::Ref<JObjectData>> snapshots;
  // All of this finishes before the first destruction, so each snapshot reads an object whose
  // parents and children still exist.
  for (const J::Object& each : going) {
    // A hidden object goes with its own flags, so that its snapshot makes it again as the user had it.
    if (JDataEdits* edits = JDataEdits::current()) edits->overrides().setHidden(each, false);
    if (JOIBCreateObject* own = destroyerOf(each)) own->prepareDestroy(each);
    tool_.onObjectLifetime(each, false);
    tool_.markChanged(each);
    if (const Utils::Ref<JObjectData> snapshot = snapshotOf(each)) snapshots.push_back(snapshot);
  }
  // Described now, as the object is gone after the next block.
  const QString label = describeObject(object);
  {
    BusyMark busy;
    for (auto at = going.rbegin(); at != going.rend(); ++at) {
      J::Object each = *at;
      if (each.valid()) each.destroy();
    }
  }
  // Told only after the destruction, so that listeners read these objects without the lost link.
  for (const J::Object& other : staying) {
    if (other.valid()) tool_.onObjectChanged(other);
  }
  // Without a snapshot there is nothing to rebuild, so no step is added.
  if (!snapshots.empty()) {
    addToHistory(Utils::Ref<HistoryItem>(new DeleteHistory(label, std::move(snapshots), std::move(userSnapshots))));
  }
  tool_.onChildrenChanged(J::Object());
  return true;
}

DeleteHistory::DeleteHistory(const QString& label, std::vector<Utils::Ref<JObjectData>> snapshots,
                             std::vector<Utils::Ref<JObjectData>> users)
    : label_(label), snapshots_(std::move(snapshots)), users_(std::move(users)) {}

DeleteHistory::~DeleteHistory() = default;

QString DeleteHistory::undoText() { return QStringLiteral("Delete ") + label_; }
QString DeleteHistory::redoText() { return undoText(); }

// Forwards, so that a parent exists before its children are made. Each object is announced once
// its properties are written and the BusyMark has ended.
void DeleteHistory::undo() {
  const Utils::Ref<JData> tool = JData::find();
  for (const Utils::Ref<JObjectData>& snapshot : snapshots_) {
    J::Object made;
    {
      BusyMark busy;
      made = snapshot->create();
      if (made.valid()) snapshot->write(made, false);
    }
    if (made.valid() && tool) tool->objectCreated(made, false);
  }
  restoreUsers(tool.get());
  if (tool) tool->onChildrenChanged(J::Object());
}

// Each user gets back the links it had, now that the objects they name exist again.
void DeleteHistory::restoreUsers(JData* tool) {
  for (const Utils::Ref<JObjectData>& snapshot : users_) {
    J::Object user;
    {
      BusyMark busy;
      // Looked up by the snapshot, since the step keeps no handle; a user that has gone is
      // skipped.
      user = snapshot->find();
      if (user.valid()) snapshot->write(user, false);
    }
    if (user.valid() && tool) tool->onObjectChanged(user);
  }
}

void DeleteHistory::redo() {
  const Utils::Ref<JData> tool = JData::find();
  // Children first, as in the deletion itself. The objects are looked up again because undo made
  // new ones.
  for (auto at = snapshots_.rbegin(); at != snapshots_.rend(); ++at) {
    J::Object object = (*at)->find();
    if (!object.valid()) continue;
    if (tool) {
      tool->onObjectLifetime(object, false);
      tool->markChanged(object);
    }
    // Begins after the announcements, so it covers the destruction alone.
    BusyMark busy;
    object.destroy();
  }
  // The users' snapshots are not written here, as they hold the links from before the deletion;
  // they only serve to find the users and report them changed.
  for (const Utils::Ref<JObjectData>& snapshot : users_) {
    const J::Object user = snapshot->find();
    if (user.valid() && tool) tool->onObjectChanged(user);
  }
  if (tool) tool->onChildrenChanged(J::Object());
}

}  // namespace JEditor
