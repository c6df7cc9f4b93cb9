// The base of the object-item builders of the classes that the tree only shows (animation bundles, fonts,
// bitmaps): assets with a name key, labels and an icon of their own, no snapshot, no detail text and no
// optional interfaces. Each class's builder makes its rows and lists their children.
#pragma once

#include "common/class_icon.h"
#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class ShowOnlyBuilder : public JObjectItemBuilder {
 public:
  // Registers the builder; the picture must outlive it.
  ShowOnlyBuilder(const char* className, const char* label, const char* pluralLabel, const char* const* xpm);
  ~ShowOnlyBuilder() override;

  QString name() override;
  // The class's row made from the object's concept.
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  QString detailText(const J::Object& object) override;

 private:
  QString className_;
  QString label_;
  QString pluralLabel_;
  ClassIcon icon_;
};

}  // namespace JEditor
