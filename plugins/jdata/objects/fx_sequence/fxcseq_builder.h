// The object-item builder of fx class sequences ("JtFxClassSequence"): their tree rows with the classes they
// use below them, their snapshots and properties dialog, new sequences and copies, and the check before one
// is destroyed, which lists the fx source cuboids that emit it.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class FXCSeqBuilder : public JObjectItemBuilder, public JOIBProperties, public JOIBCreateObject {
 public:
  // The plug-in's one sequence builder.
  static FXCSeqBuilder& instance();

  // Registers the builder.
  FXCSeqBuilder();
  ~FXCSeqBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The concepts of the stored classes the sequence uses, in the order of their first use, each once.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with its uses, else an empty sequence; the user confirms the name and chooses
  // the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; every fx source cuboid that emits the sequence goes into `affected`.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
};

}  // namespace JEditor
