// The object-item builder of simple sounds ("JtSimpleSound"): their tree rows with the clip of their sample
// and their audio effect below, snapshots and properties dialog, new simple sounds and copies of one with all
// its properties, and the check before one is destroyed, which lists the environments whose ambient sound it
// is.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class SimpleSoundBuilder : public JObjectItemBuilder, public JOIBCreateObject, public JOIBProperties {
 public:
  // The plug-in's one simple-sound builder.
  static SimpleSoundBuilder& instance();

  // Registers the builder.
  SimpleSoundBuilder();
  ~SimpleSoundBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The stored audio clip of the sample, then the stored audio effect; nothing for a sound not stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with all its properties, else a new simple sound; the user confirms the name
  // and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; the environments listed stay and lose their ambient sound.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;
};

}  // namespace JEditor
