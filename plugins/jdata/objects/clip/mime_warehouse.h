// The node of one MIME type below "Clips": the clips of that type as rows, which the clip warehouse brings in
// line with the databases each time it opens.
#pragma once

#include <QtCore/QObject>

#include <vector>

#include "jemanager/tree_item.h"
#include "jserver/concept.h"

namespace JEditor {

class ClipBuilder;

class MimeWarehouse : public QObject, public TreeItem {
  Q_OBJECT

 public:
  MimeWarehouse(ClipBuilder& builder, const QString& mimeType);
  ~MimeWarehouse() override;

  const QString& mimeType() const { return mimeType_; }
  // Keeps the rows of the listed clips, drops the others and adds rows for the clips not shown yet.
  void showClips(const std::vector<J::Concept>& clips);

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
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

 private:
  QTreeWidgetItem* node_ = nullptr;
  ClipBuilder* builder_;
  QString mimeType_;
};

}  // namespace JEditor
