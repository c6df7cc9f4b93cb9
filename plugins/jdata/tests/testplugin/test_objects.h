// The object-item builders of the scene-data tests' plug-in, which stand in for the engine types' own until
// those exist: meshes ("JtMesh", a plain folder of geometries that plain instances show, made with their
// properties dialog opened) with their tree items and snapshots.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_impl.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jserver/group.h"
#include "jserver/text.h"

namespace JDataTestPlugin {

// The row of one engine object; it opens when its class has children and fills through its builder's
// children.
class TestItem : public JEditor::JObjectItemImpl {
 public:
  TestItem(const J::Concept& concept, bool expandable);

  void populate() override;
  bool expandable() override;
  void returnPressed() override;

 private:
  bool expandable_;
};

// The snapshot of the tests: the name and database, and for an instance its group's concept name, its zone's
// and its geometry's; a rename shows in the name, a move in the group.
class TestData : public JEditor::JObjectData {
 public:
  explicit TestData(unsigned int classType);
  ~TestData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JEditor::JObjectData& other) const override;
  void copy(const J::Object& source, const J::Object& target) override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

 private:
  J::Group parentGroup() const;

  unsigned int classType_;
  QString name_;
  QString parent_;
  QString zone_;
  QString geom_;
  J::Database database_;
};

// The builders share their labels, class and flags; each kind adds its children and creation.
class TestBuilder : public JEditor::JObjectItemBuilder {
 public:
  TestBuilder(const char* className, const char* label, unsigned int classType, bool asset, bool expandable);
  ~TestBuilder() override;

  QString name() override;
  QString label() override;
  unsigned int classType() override;
  bool isAsset() override;
  Utils::Ref<JEditor::TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<JEditor::TreeItem> createConceptItem(const J::Object& object) override;
  Utils::Ref<JEditor::JObjectData> createData() override;

 private:
  QString className_;
  QString label_;
  unsigned int classType_;
  bool asset_;
  bool expandable_;
};

}  // namespace JDataTestPlugin
