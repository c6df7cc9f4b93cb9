// The "Textures" node of the reusable assets: every non-internal texture of the open databases, rebuilt on
// each open. Its menu imports an image file as a texture, with its level clips and bitmaps, into the writable
// database the user picks, through the helper library's texture creator; the database's file is marked
// changed for the user to save.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tree_item.h"
#include "jserverhelpers/texture_creator.h"

namespace JEditor {

class TextureBuilder;

class TextureWarehouse : public QObject, public TreeItem, public JServerHelpers::TextureCreatorListener {
  Q_OBJECT

 public:
  explicit TextureWarehouse(TextureBuilder& builder);
  ~TextureWarehouse() override;

  QString text() override;
  QString typeText() override;
  QString columnText(int index) override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  void populate() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  // "Import Texture", enabled while a database file is writable.
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

  // Each object the texture creator makes gets the creation markup.
  void objectCreated(const J::Object& object) override;

 public slots:
  void onImportTexture();

 private:
  QTreeWidgetItem* node_ = nullptr;
  TextureBuilder* builder_;
  // Whether the import under way made anything.
  bool made_ = false;
};

}  // namespace JEditor
