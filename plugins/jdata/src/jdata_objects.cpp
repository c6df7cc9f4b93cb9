/*
 * Carries out the scene-data tool's work on engine objects: creating them, showing their
 * properties, recording their changes and finding their rows in the tree. A new object passes
 * through the tool for registration, which marks its file and may add an undo entry, and is then
 * shown, made active and located. Property dialogs are kept in one shared set, so that closing a
 * file or the whole project can close those that belong to it. connectToProject has to run before
 * those events are followed. Once a project has opened, the active camera is restored or asked
 * for.
 */
#include "jdata_objects.h"

#include <algorithm>

#include "create/create_history.h"
#include "create/obj_create_pref.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/tree.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/markup.h"
#include "jserver/camera.h"
#include "jserver/object_iterator.h"
#include "props/j_object_props_history_impl.h"
#include "tree/child_rows.h"
#include "tree/j_data_root.h"
#include "tree/j_object_helper_impl.h"

namespace JEditor {

namespace {

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// An iterator that is valid when created already stands on an object, so nothing has to be walked
// or counted.
bool anyStored(unsigned int classType) { return J::ObjectIterator::create(classType).valid(); }

Utils::Ref<FileManager> fileManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->fileManager() : Utils::Ref<FileManager>();
}

// A cast to the wrong kind gives an invalid object, so each kind is tested in turn. Anything that
// is neither a group nor an instance leaves the active ones as they were.
void makeActive(const J::Object& made) {
  Controller* controller = getController();
  if (!controller) return;
  if (J::Group::cast(made).valid()) controller->setActiveGroup(J::Group::cast(made));
  if (J::Instance::cast(made).valid()) controller->setActiveObject(J::Instance::cast(made));
}

}  // namespace

JDataObjects::JDataObjects(JData& tool) : tool_(tool), dialogs_(tool) {}

JDataObjects::~JDataObjects() = default;

void JDataObjects::connectToProject() {
  const Utils::Ref<FileManager> files = fileManager();
  if (!files) return;
  connect(files.get(), &FileManager::closeClearData, this, &JDataObjects::onCloseClearData);
  connect(files.get(), &FileManager::openCompleted, this, &JDataObjects::onProjectOpened);
  if (JFileHandler* handler = JFileHandler::find()) {
    connect(handler, &FileHandler::fileOpStarted, this, &JDataObjects::onFileOpStarted);
  }
}

Utils::Ref<JObjectHelper> JDataObjects::createHelper(const J::Concept& concept) {
  return Utils::Ref<JObjectHelper>(new JObjectHelperImpl(concept));
}

Utils::Ref<JObjectHelper> JDataObjects::createConceptHelper(const J::Object& object) {
  return Utils::Ref<JObjectHelper>(new JObjectHelperImpl(object));
}

// A read-only file wins over the caller: readOnly can tighten the dialog but not open an object of
// such a file for editing.
QWidget* JDataObjects::showProperties(JObjectItemBuilder* builder, const J::Object& object, QWidget* parent,
                                      bool readOnly, bool modal) {
  return dialogs_.show(builder, object, parent, readOnly || tool_.isReadOnly(object), modal);
}

void JDataObjects::forgetDialog(const J::Object& object) { dialogs_.forget(object); }

// Gives an empty reference for an object that is not valid or not persistent, or whose builder is
// missing or makes no data; callers must test for it.
Utils::Ref<JObjectPropsHistory> JDataObjects::trackPropertyChanges(const J::Object& object) {
  if (!object.valid() || !object.isPersistent()) return {};
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  const Utils::Ref<JObjectData> before = builder ? builder->createData() : Utils::Ref<JObjectData>();
  const Utils::Ref<JObjectData> after = builder ? builder->createData() : Utils::Ref<JObjectData>();
  if (!before || !after) return {};
  Utils::Ref<JObjectPropsHistory> record(new JObjectPropsHistoryImpl(builder->label(), object, before, after));
  // The record reports to the tool's own slots, so a change it announces marks the file and
  // reaches listeners just as a direct edit does.
  connect(record.get(), &JObjectPropsHistory::objectChanged, &tool_, &JData::onObjectChanged);
  connect(record.get(), &JObjectPropsHistory::nameChanged, &tool_, &JData::onNameChanged);
  connect(record.get(), &JObjectPropsHistory::childrenChanged, &tool_, &JData::onChildrenChanged);
  return record;
}

J::Object JDataObjects::createObject(JObjectItemBuilder* builder, const J::Object& source, const J::Object& parent,
                                     QWidget* parentWidget, bool modal) {
  auto* creator = dynamic_cast<JOIBCreateObject*>(builder);
  // A missing builder, or one that cannot create, ends in the same empty object as a failed
  // creation. Past the next check creator is therefore known not to be null.
  const J::Object made = creator ? creator->createObject(source, parent) : J::Object();
  if (!made.valid()) return {};
  // Registered before the dialog opens, so the file is marked and the undo entry made even if the
  // properties are never touched.
  tool_.objectCreated(made, true);
  if (creator->showPropertiesOnCreate()) showProperties(builder, made, parentWidget, false, modal);
  makeActive(made);
  if (J::Group::cast(made).valid()) locateGroup(J::Group::cast(made));
  if (J::Instance::cast(made).valid()) locateInstance(J::Instance::cast(made));
  return made;
}

// An object whose class has no builder is left alone entirely: no markup, file mark or
// announcement.
void JDataObjects::objectCreated(const J::Object& object, bool undo) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  if (!builder) return;
  Markup::addCreateMarkup(object);
  names_.remember(builder->classType(), nameOf(object));
  tool_.markChanged(object);
  tool_.onObjectLifetime(object, true);
  // Callers that pass false still get the markup, the remembered name, the file mark and the
  // announcement; only the history entry is left out.
  if (!undo) return;
  const Utils::Ref<JObjectData> snapshot = builder->createData();
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (snapshot && history) history->add(Utils::Ref<HistoryItem>(new CreateHistory(builder->label(), object, snapshot)));
}

QString JDataObjects::suggestName(unsigned int classType) {
  JObjectItemBuilder* builder = findObjectItemBuilder(classType);
  return names_.suggest(classType, builder ? builder->label() : QString());
}

float JDataObjects::defaultCreateDistance() { return ObjCreatePref::instance().createDistance(); }

// Two leading underscores decide it: "__" and "__grid" are internal, "_grid" is not, nor is an
// invalid object.
bool JDataObjects::isInternal(const J::Object& object) {
  if (!object.valid()) return false;
  const QString name = nameOf(object);
  return name.size() >= 2 && name.startsWith(QLatin1String("__"));
}

J::Group JDataObjects::creationRoot(const J::Zone& zone) { return zone.root(); }

// Collected from the group upwards and then reversed, because locate walks downwards. For B inside
// A under the zone's root group, the chain becomes zone, root group, A, B.
void JDataObjects::locateGroup(const J::Group& group) {
  std::vector<J::Object> chain;
  for (J::Group at = group; at.valid(); at = at.parent()) chain.push_back(at);
  chain.push_back(group.zone());
  std::reverse(chain.begin(), chain.end());
  locate(chain);
}

void JDataObjects::locateInstance(const J::Instance& instance) {
  std::vector<J::Object> chain;
  chain.push_back(instance);
  for (J::Group at = instance.group(); at.valid(); at = at.parent()) chain.push_back(at);
  chain.push_back(instance.group().zone());
  std::reverse(chain.begin(), chain.end());
  locate(chain);
}

// Walks down from the root along the chain, opening each row found; a link without a row of its own (the
// zone's unnamed root group) is passed over.
void JDataObjects::locate(const std::vector<J::Object>& chain) {
  JDataRootItem* root = JDataRootItem::current();
  TreeNode* at = root ? treeNodeOf(*root) : nullptr;
  Tree* tree = getTree();
  // The last link is the target; if it is not valid there is nothing to highlight.
  if (!at || !tree || chain.empty() || !chain.back().valid()) return;
  for (const J::Object& link : chain) {
    // Populating comes first, as the search below looks among the child rows of this node. When a
    // link has no row, the walk stays put and looks for the next link under the same node.
    at->item()->populate();
    if (TreeNode* row = rowOfConcept(*at, J::Concept(link))) at = row;
  }
  auto* found = dynamic_cast<JObjectItem*>(at->item().get());
  // If the target's own row was not found, the walk ended on an ancestor. Comparing concepts keeps
  // that ancestor from being highlighted instead.
  if (found && found->concept() == J::Concept(chain.back())) tree->highlight(at);
}

void JDataObjects::reloadTree() {
  if (JDataRootItem* root = JDataRootItem::current()) root->reload();
}

void JDataObjects::onCloseClearData() { dialogs_.closeAll(); }

void JDataObjects::onFileOpStarted(FileOperation operation, FileItem* item) {
  auto* file = dynamic_cast<JFileItem*>(item);
  // Dialogs are closed by database, so this must happen while the item still has one; other
  // operations and other kinds of file are ignored.
  if (operation == FileClose && file && file->database().valid()) dialogs_.closeIn(file->database());
}

void JDataObjects::onProjectOpened() {
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  if (!cameras) return;
  cameras->restoreFromProject();
  // The dialog is a last resort: it appears only if the restore left no active camera and there is
  // a zone or camera stored. An empty scene asks nothing.
  if (cameras->activeCamera().valid()) return;
  if (anyStored(J::Zone::classType()) || anyStored(J::Camera::classType())) cameras->displayDialogue();
}

}  // namespace JEditor
