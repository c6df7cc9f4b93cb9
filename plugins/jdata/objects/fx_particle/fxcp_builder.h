// The object-item builder of particle classes ("JtFxClassParticle"): their tree rows with the texture below,
// their snapshots and properties dialog, new classes and copies, and the check before one is destroyed, which
// lists the sequences that use it.
#pragma once

#include "fx_class/fx_class_builder_base.h"

namespace JEditor {

class FXCPBuilder : public FXClassBuilderBase, public JOIBCreateObject, public JOIBProperties {
 public:
  // The plug-in's one particle class builder.
  static FXCPBuilder& instance();

  // Registers the builder.
  FXCPBuilder();
  ~FXCPBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The concept of the class's texture when it is stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // A copy of a valid `source` with all its properties, else a new class; the user confirms the name and
  // chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; every sequence that uses the class goes into `affected`, once.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
