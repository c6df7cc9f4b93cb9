// The object-item builder of fx instances ("JtFxInstance"): their tree rows with the fx source below, their
// snapshots and properties dialog, and copies into their source's group. It also makes the fx instances the fx
// source builders hand over to: one of a chosen source in a group, and one in a new group at a point picked in
// the 3-D screen.
#pragma once

#include "jejwidgets/instance_builder_base.h"
#include "jserver/fx_instance.h"

namespace JEditor {

class FXInstanceBuilder : public InstanceBuilderBase, public JOIBProperties, public JOIBCreateObject {
 public:
  // The plug-in's one fx instance builder.
  static FXInstanceBuilder& instance();

  // Registers the builder.
  FXInstanceBuilder();
  ~FXInstanceBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, InstanceVisualisee* visualisee) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` in the source's group, showing its source, with its flags and override; else a
  // new fx instance in the group `parent`, of any source fx instances show.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  // Fx instances come into groups through the fx source builders' entries.
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;

  // A new fx instance in the group of a source of that class, or of any class fx instances show for 0; the
  // group's row shows it. Invalid when the user cancelled or the engine refused.
  J::Object createFxInstanceInGroup(const J::Group& group, unsigned int geomClassType);
  // A new group at the pick under the chosen zone's creation root with a new fx instance in it, both
  // announced, the group first, so that one undo step takes both out. Invalid when nothing was made.
  J::Object createFxGroupAndInstance(const J::RayInfo& pick, const J::Group& group, unsigned int geomClassType);

 private:
  Utils::Vector<JObjectItemBuilder*> allowedGeomBuilders(unsigned int geomClassType);
};

}  // namespace JEditor
