// The object-item builder of frame textures ("JtFrameTexture"): the rows of the texture effects that show
// the frames of another texture laid out in rows and columns, whose child is that texture, their snapshots
// and their properties dialog. The editor neither creates nor deletes them.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class FrameTextureBuilder : public JObjectItemBuilder, public JOIBProperties {
 public:
  // The plug-in's one frame texture builder.
  static FrameTextureBuilder& instance();

  // Registers the builder.
  FrameTextureBuilder();
  ~FrameTextureBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The texture shown, when it is stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
