// The property snapshot of a group: beside the name and database of every snapshot, its parent (by concept
// name), and its position, orientation and scale relative to that parent. Values within 0.001 of the
// group's own are left alone when it is written back, so a write that changes nothing touches nothing.
// A zone's root group has no name and so no concept: for a group directly below it the snapshot keeps the
// zone, whose root stands for the parent.
#pragma once

#include <QtCore/QString>

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/group.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class GroupData : public JObjectDataImpl {
 public:
  GroupData();
  ~GroupData() override;

  void read(const J::Object& object, bool copy) override;
  // Unless `copy` is set the group goes back under the recorded parent; a parent that could not be recorded
  // or no longer exists leaves it where it is.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  void copy(const J::Object& source, const J::Object& target) override;
  // A new group of the recorded name under the recorded parent, in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

 private:
  // The recorded parent, or the recorded zone's root; an invalid handle when neither resolves.
  J::Group recordedParent() const;
  bool writeParent(J::Group& group);
  bool writePlacement(J::Group& group);

  QString parent_;
  // The zone, kept only while the parent is its root.
  QString rootOf_;
  Maths::Vec3<float> position_{};
  Maths::Quat4f orientation_{};
  Maths::Vec3<float> scale_{};
};

}  // namespace JEditor
