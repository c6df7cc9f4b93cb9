// The object-item builder of sound instances ("JtSoundInstance"): their tree rows with the sound below,
// snapshots and properties dialog, copies into their source's group, new instances of a chosen sound in a
// group, and a new group with a sound instance at a point picked in the 3-D screen; the two creations serve
// the sound builder too.
#pragma once

#include "jejwidgets/instance_builder_base.h"

namespace JEditor {

class SoundInstanceBuilder : public InstanceBuilderBase, public JOIBProperties, public JOIBCreateObject {
 public:
  // The plug-in's one sound-instance builder.
  static SoundInstanceBuilder& instance();

  // Registers the builder.
  SoundInstanceBuilder();
  ~SoundInstanceBuilder() override;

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

  // A copy of a valid `source` in the source's group with its volume, multi-channel flag and override, else a
  // new instance in the group `parent`; the user confirms the name and chooses the database (and the sound
  // of a new one).
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;

  // A new instance in the group of a sound of that class, or of any class sound instances show for 0; the
  // group's row shows it. Invalid when the user cancelled or the engine refused.
  J::Object createInstanceInGroup(const J::Group& group, unsigned int geomClassType);
  // A new group at the pick under the chosen zone's creation root with a new sound instance in it, both
  // announced, the group first, so that one undo step takes both out. Invalid when nothing was made.
  J::Object createGroupAndInstance(const J::RayInfo& pick, const J::Group& group, unsigned int geomClassType);

 private:
  Utils::Vector<JObjectItemBuilder*> allowedGeomBuilders(unsigned int geomClassType);
};

}  // namespace JEditor
