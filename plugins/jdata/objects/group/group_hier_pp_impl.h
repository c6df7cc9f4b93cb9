// The "Scene Graph" page of the group dialog: the group's zone, its parent, which the user may change unless
// the group is its zone's root or an exporter made it (and reparenting is not allowed), its child groups and
// instances, each opened from its row, and "Locate", which shows the group in the scene-data tree. A new
// parent inside a zone asks whether the group keeps its place in the world or its place under its parent.
#pragma once

#include <vector>

#include "group/group_hierarchy_pp.h"
#include "jserver/group.h"

namespace JEditor {

class GroupHierPPImpl : public GroupHierarchyPP {
  Q_OBJECT

 public:
  GroupHierPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~GroupHierPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Refills the zone, the parent and both lists; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  // Re-parents the group under the chosen group.
  void onParentSelectionChanged(const J::Object& chosen);
  void onGroupPropsClicked();
  void onInstancePropsClicked();
  void onGroupSelectionChanged();
  void onInstanceSelectionChanged();
  void onLocateClicked();

 private:
  bool parentChangeable(bool readOnly) const;
  // Selects the parent in the chooser without taking it for the user's choice.
  void showParent(const J::Group& parent);
  bool isOwnOrDescendant(const J::Object& chosen) const;
  // The answer to "Keep world location ?".
  enum class Placement { World, Relative, Cancel };
  static Placement askPlacement();
  // Sets the parent and puts the group back where it stood in the world.
  void moveKeepingWorldPlace(const J::Group& parent);

  J::Group group_;
  // Set while the page selects the parent itself: the chooser's echo of it is no choice.
  bool loading_ = false;
  std::vector<J::Group> childRows_;
  std::vector<J::Object> instanceRows_;
};

}  // namespace JEditor
