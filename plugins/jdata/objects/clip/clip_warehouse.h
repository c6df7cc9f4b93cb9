// The "Clips" node of the reusable assets: every stored, non-internal clip of the open databases below one
// node per MIME type, in ascending order of the type, rebuilt on each open. Its menu imports files as clips:
// each chosen file is read by the helper library's importer of its extension (or, for an extension no
// importer knows, as raw bytes of the MIME type the audio-data library's file types or the user give it),
// named after the file, and made in the database the user chooses, whose file is then marked changed.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tree_item.h"

namespace JEditor {

class ClipBuilder;

class ClipWarehouse : public QObject, public TreeItem {
  Q_OBJECT

 public:
  explicit ClipWarehouse(ClipBuilder& builder);
  ~ClipWarehouse() override;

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
  // "Import Clip(s)", enabled while a database file is writable.
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

 public slots:
  void onImportClip();

 private:
  QTreeWidgetItem* node_ = nullptr;
  ClipBuilder* builder_;
};

}  // namespace JEditor
