// The object-item builder of transition instances ("JtTransitionInstance"): their rows with the transition
// below, their snapshots and properties dialog.
#pragma once

#include "jejwidgets/instance_builder_base.h"

namespace JEditor {

class TransitionInstanceBuilder : public InstanceBuilderBase, public JOIBProperties {
 public:
  static TransitionInstanceBuilder& instance();

  // Registers the builder.
  TransitionInstanceBuilder();
  ~TransitionInstanceBuilder() override;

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
