/*
 * Records a property edit as two snapshots and replays either one. The constructor fills the
 * before snapshot, finish must follow the edit to fill the after one, and only then do undo and
 * redo have both states to write. Between calls the object is known by class and name, so each
 * step that can rename it also refreshes the stored name.
 */
#include "props/j_object_props_history_impl.h"

#include "jejwidgets/busy_mark.h"

namespace JEditor {

namespace {

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

}  // namespace

JObjectPropsHistoryImpl::JObjectPropsHistoryImpl(const QString& label, const J::Object& object,
                                                 const Utils::Ref<JObjectData>& before,
                                                 const Utils::Ref<JObjectData>& after)
    : label_(label),
      editing_(object),
      classType_(object.type()),
      name_(nameOf(object)),
      before_(before),
      after_(after) {
  // The snapshots' signals are forwarded as the record's own, so listeners need to connect to the
  // record only.
  passOn(*before_);
  passOn(*after_);
  BusyMark busy;
  before_->read(object, false);
}

JObjectPropsHistoryImpl::~JObjectPropsHistoryImpl() = default;

void JObjectPropsHistoryImpl::passOn(JObjectData& snapshot) {
  connect(&snapshot, &JObjectData::nameChanged, this, &JObjectPropsHistory::nameChanged);
  connect(&snapshot, &JObjectData::childrenChanged, this, &JObjectPropsHistory::childrenChanged);
  connect(&snapshot, &JObjectData::objectChanged, this, &JObjectPropsHistory::objectChanged);
}

bool JObjectPropsHistoryImpl::finish() {
  BusyMark busy;
  // The handle comes first because the edit may have renamed the object, and a search by the old
  // name would then miss it.
  const J::Object object = editing_.valid() ? editing_ : located();
  editing_ = J::Object();
  if (!object.valid()) return false;
  after_->read(object, false);
  name_ = nameOf(object);
  return !after_->equals(*before_);
}

QString JObjectPropsHistoryImpl::undoText() { return label_ + QStringLiteral(" Properties"); }

QString JObjectPropsHistoryImpl::redoText() { return undoText(); }

void JObjectPropsHistoryImpl::undo() { restore(*before_); }

void JObjectPropsHistoryImpl::redo() { restore(*after_); }

J::Object JObjectPropsHistoryImpl::located() const {
  return J::Object::find(name_.toUtf8().constData(), classType_);
}

void JObjectPropsHistoryImpl::restore(JObjectData& snapshot) {
  J::Object object;
  bool changed = false;
  {
    BusyMark busy;
    object = located();
    if (!object.valid()) return;
    changed = snapshot.write(object, false);
    // Writing may have renamed the object. After an edit from "box" to "crate", undo finds "crate"
    // and leaves "box" here, which is the name redo must look for.
    name_ = nameOf(object);
  }
  // Emitted after the busy mark's scope has ended, so that listeners do not run under it.
  if (changed) emit objectChanged(object);
}

}  // namespace JEditor
