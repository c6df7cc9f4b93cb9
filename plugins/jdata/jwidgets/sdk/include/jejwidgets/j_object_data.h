// A snapshot of an engine object's properties, made by the object's builder: the undo records keep two of them
// and write the one that undo or redo restores back onto the object. Every snapshot records the object's name
// and database; the classes add their own properties.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/export.h"
#include "jserver/database.h"
#include "jserver/object.h"
#include "jutils/object.h"

namespace JEditor {

class JEJWIDGETS_API JObjectData : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  JObjectData();
  ~JObjectData() override;

  // Records the object's properties; `copy` is set when the snapshot is taken to be written onto another
  // object.
  virtual void read(const J::Object& object, bool copy) = 0;
  // Writes the recorded properties onto the object; true when it changed anything.
  virtual bool write(const J::Object& object, bool copy) = 0;
  virtual bool equals(const JObjectData& other) const = 0;
  // Reads the source and writes the target, both as a copy, in one engine-access bracket.
  virtual void copy(const J::Object& source, const J::Object& target) = 0;
  // Makes the object again from the snapshot, finds it, or destroys it.
  virtual J::Object create() = 0;
  virtual J::Object find() = 0;
  virtual void destroy() = 0;

 signals:
  void nameChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);
  void objectChanged(const J::Object& object);
  void objectLifetime(const J::Object& object, bool created);
};

}  // namespace JEditor
