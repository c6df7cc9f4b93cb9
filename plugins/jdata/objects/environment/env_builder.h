// The object-item builder of environments ("JtEnvironment"): their tree rows with the sky box, audio effect
// and ambient sound below, their snapshots and properties dialog, new environments and copies, a new one made
// under a zone becoming that zone's environment, and the check before one is destroyed, which lists the zones
// that use it; those zones let go of it before it goes.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class EnvBuilder : public JObjectItemBuilder, public JOIBCreateObject, public JOIBProperties {
 public:
  // The plug-in's one environment builder.
  static EnvBuilder& instance();

  // Registers the builder.
  EnvBuilder();
  ~EnvBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The sky-box group, the audio effect and the ambient sound, each when valid and stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // A copy of a valid `source`, else a new environment; made under a zone, it becomes the zone's environment
  // in the same engine bracket. The user confirms the name and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; every zone whose environment it is goes into `affected`.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // The zones that use it are left without an environment.
  void prepareDestroy(const J::Object& object) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
