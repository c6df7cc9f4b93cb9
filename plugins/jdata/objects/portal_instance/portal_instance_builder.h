// The object-item builder of portal instances ("JtPortalInstance"): their rows with the portal below, their
// snapshots and properties dialog.
#pragma once

#include "jejwidgets/instance_builder_base.h"

namespace JEditor {

class PortalInstanceBuilder : public InstanceBuilderBase, public JOIBProperties {
 public:
  static PortalInstanceBuilder& instance();

  // Registers the builder.
  PortalInstanceBuilder();
  ~PortalInstanceBuilder() override;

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
};

}  // namespace JEditor
