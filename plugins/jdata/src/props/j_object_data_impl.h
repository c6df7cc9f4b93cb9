// The part of every property snapshot that all classes share: the object's name and the database that holds
// it. The database is kept by its file name and found again among the mounted ones when it is asked for, so
// that a snapshot left in the undo history never keeps a closed database mounted.
#pragma once

#include "jejwidgets/j_object_data.h"
#include "jserver/text.h"

namespace JEditor {

class JObjectDataImpl : public JObjectData {
  Q_OBJECT

 public:
  JObjectDataImpl();
  ~JObjectDataImpl() override;

  // Records the name and the database.
  void read(const J::Object& object, bool copy) override;
  // Unless `copy` is set, renames the object to the recorded name when it differs and emits nameChanged.
  bool write(const J::Object& object, bool copy) override;
  // The recorded names are the same.
  bool equals(const JObjectData& other) const override;
  void copy(const J::Object& source, const J::Object& target) override;

  const J::Text& recordedName() const { return name_; }
  // The recorded database while it is mounted, else an invalid handle.
  J::Database recordedDatabase() const;

 private:
  J::Text name_;
  J::Text databaseFile_;
};

}  // namespace JEditor
