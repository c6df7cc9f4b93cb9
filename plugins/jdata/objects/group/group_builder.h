// The object-item builder of groups ("JtMover"): the tree rows of groups and their children (child groups,
// then instances), their snapshots and properties dialog, new groups under a group, copies beside their
// source and groups made at a point picked in the 3-D screen, the checks before a group is destroyed, and
// the MaxScript lines that place a group in 3D Studio MAX.
#pragma once

#include "jejwidgets/j_object_item_builder.h"
#include "jserver/group.h"

namespace JEditor {

class GroupBuilder : public JObjectItemBuilder,
                     public JOIBProperties,
                     public JOIBCreateObject,
                     public JOIBMaxScript,
                     public JOIBCreateAtPickPoint {
 public:
  // The plug-in's one group builder.
  static GroupBuilder& instance();

  // Registers the builder.
  GroupBuilder();
  ~GroupBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The persistent child groups, then the persistent instances.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` beside it, else a new group under the group `parent`; the user confirms the
  // name and chooses the database. A group of a JML file is refused under a parent of a writable database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  // Groups are made under groups only.
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Refused for a zone's root group and for a group whose parent lies in another, read-only database file.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The group stops being the active one, and it, its subtree and their instances lose their marks.
  void prepareDestroy(const J::Object& object) override;

  // The rotation and position lines of the group relative to its zone's root, in MAX's axes.
  QStringList maxScript(const J::Object& object) override;

  // A new group under the creation root of the zone the user chose, placed as the user chose, and announced.
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;
};

}  // namespace JEditor
