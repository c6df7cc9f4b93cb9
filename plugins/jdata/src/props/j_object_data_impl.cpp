/*
 * Keeps an object's name and its database's file name as plain text, and renames the object back
 * on request. Neither value is a handle, so a snapshot holds on to no engine object.
 */
#include "props/j_object_data_impl.h"

#include <cstring>

#include "jejwidgets/busy_mark.h"
#include "props/mounted_database.h"

namespace JEditor {

JObjectDataImpl::JObjectDataImpl() = default;
JObjectDataImpl::~JObjectDataImpl() = default;

void JObjectDataImpl::read(const J::Object& object, bool) {
  name_ = object.name();
  const J::Database database = J::Database::find(object);
  databaseFile_ = database.valid() ? database.name() : J::Text();
}

bool JObjectDataImpl::write(const J::Object& object, bool copy) {
  if (!object.valid()) return false;
  // A copy must not pass on the source's name, so with `copy` set the target keeps its own and the
  // result is false.
  if (copy || object.name() == static_cast<const char*>(name_)) return false;
  // A set top bit in the result means that the rename failed; nothing is announced then.
  if (J::Object(object).rename(name_) & 0x80000000u) return false;
  emit nameChanged(object);
  return true;
}

bool JObjectDataImpl::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const JObjectDataImpl*>(&other);
  return same && std::strcmp(name_, same->name_) == 0;
}

void JObjectDataImpl::copy(const J::Object& source, const J::Object& target) {
  BusyMark busy;
  read(source, true);
  write(target, true);
}

J::Database JObjectDataImpl::recordedDatabase() const { return mountedDatabase(databaseFile_); }

}  // namespace JEditor
