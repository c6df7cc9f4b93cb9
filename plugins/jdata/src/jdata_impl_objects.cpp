// The scene-data tool's operations on engine objects: each hands over to the tool's object operations.
#include "jdata_impl.h"
#include "jdata_objects.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

Utils::Ref<JObjectHelper> JDataImpl::createHelper(const J::Concept& concept) {
  return objects_->createHelper(concept);
}

Utils::Ref<JObjectHelper> JDataImpl::createConceptHelper(const J::Object& object) {
  return objects_->createConceptHelper(object);
}

// The false is only this caller's wish. The object operations combine it with the read-only state
// of the object's file, so an object from a read-only file still gets a read-only dialog.
QWidget* JDataImpl::showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool modal) {
  return objects_->showProperties(findObjectItemBuilder(classType), object, parent, false, modal);
}

// Take care with the two flags: readOnly comes before modal. A call with a single flag after the
// parent picks the overload above, where that flag means modal.
QWidget* JDataImpl::showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool readOnly,
                                   bool modal) {
  return objects_->showProperties(findObjectItemBuilder(classType), object, parent, readOnly, modal);
}

QWidget* JDataImpl::showProperties(const QString& className, const J::Object& object, QWidget* parent,
                                   bool modal) {
  return objects_->showProperties(findObjectItemBuilder(className), object, parent, false, modal);
}

// With no class given, the builder is looked up from the object itself.
QWidget* JDataImpl::showProperties(const J::Object& object, QWidget* parent, bool modal) {
  return objects_->showProperties(findObjectItemBuilder(object), object, parent, false, modal);
}

void JDataImpl::propsDlgClosed(const J::Object& object) { objects_->forgetDialog(object); }

Utils::Ref<JObjectPropsHistory> JDataImpl::trackPropertyChanges(const J::Object& object) {
  return objects_->trackPropertyChanges(object);
}

// The object operations take the source to copy from first and the parent second. There is no
// source here, so an empty object fills that place and context becomes the parent.
J::Object JDataImpl::createObject(unsigned int classType, const J::Object& context, QWidget* parent, bool modal) {
  return objects_->createObject(findObjectItemBuilder(classType), J::Object(), context, parent, modal);
}

// The last two objects change places on the way: templateObject is passed as the source and
// reference as the parent. Swapping them would still compile, as both are plain objects.
J::Object JDataImpl::createObject(const QString& className, const J::Object& reference,
                                  const J::Object& templateObject, QWidget* parent, bool modal) {
  return objects_->createObject(findObjectItemBuilder(className), templateObject, reference, parent, modal);
}

void JDataImpl::objectCreated(const J::Object& object, bool undo) { objects_->objectCreated(object, undo); }

// markChanged and isReadOnly find an object's file item through this database.
J::Database JDataImpl::database(const J::Object& object) { return objects_->database(object); }

QString JDataImpl::suggestName(unsigned int classType) { return objects_->suggestName(classType); }

float JDataImpl::defaultCreateDistance() { return objects_->defaultCreateDistance(); }

bool JDataImpl::isInternal(const J::Object& object) { return objects_->isInternal(object); }

J::Group JDataImpl::creationRoot(const J::Zone& zone) { return objects_->creationRoot(zone); }

void JDataImpl::locateGroup(const J::Group& group) { objects_->locateGroup(group); }

void JDataImpl::locateInstance(const J::Instance& instance) { objects_->locateInstance(instance); }

// The tree is reloaded before onObjectChanged marks the file, tells the edits and emits
// objectChanged. Without a current root the reload does nothing, but the rest still runs.
void JDataImpl::onChildrenChanged(const J::Object& object) {
  objects_->reloadTree();
  onObjectChanged(object);
}

}  // namespace JEditor
