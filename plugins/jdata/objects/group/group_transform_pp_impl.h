// The "Transform Type" page of the group dialog: chooses the frame in which the position, orientation, scale
// and matrix pages show the group (the world, its parent's frame, the active camera's group or another group
// of its zone) and announces it. The list of other groups leaves out the group, its descendants, unnamed
// groups and the tool's internal groups; it is rebuilt when the group is re-parented and, once per turn of
// the event loop, after objects were made or destroyed. The page never writes to the engine.
#pragma once

#include "group/group_transform_type_pp.h"
#include "jserver/camera.h"
#include "jserver/group.h"

class QButtonGroup;

namespace JEditor {

class GroupTransformPPImpl : public GroupTransformTypePP {
  Q_OBJECT

 public:
  // The button ids of the four frames.
  enum Frame { kWorld = 0, kLocal = 1, kView = 2, kRelative = 3 };

  GroupTransformPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                       Qt::WindowFlags flags);
  ~GroupTransformPPImpl() override;

 signals:
  void changedTransformRelative(const J::Object& frame);

 public slots:
  // The group or another one moved in the scene graph: the list is rebuilt and a chosen group announced again.
  virtual void onChildrenChanged(const J::Object& object);

 protected slots:
  void onRBChanged(int id);
  void onRelativeActivated(const QString& name);
  // Objects made or destroyed: the list is rebuilt at the next turn of the event loop, once for them all.
  void onObjectLifetime(const J::Object& object, bool created);
  void onActiveCameraChanged(const J::Camera& camera);

 private:
  J::Group relativeGroup() const;
  void fillRelativeList();
  void rebuildIfDue();

  J::Group group_;
  bool root_;
  QButtonGroup* frames_;
  bool rebuildDue_ = false;
};

}  // namespace JEditor
