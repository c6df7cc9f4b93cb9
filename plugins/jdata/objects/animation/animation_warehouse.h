// The "Animations" node of the reusable assets: one row per animation of the open databases, kept in line
// with them each time it opens, and the entries that play every animation forwards or backwards and every
// texture animation.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tree_item.h"

namespace JEditor {

class JObjectItemBuilder;

class AnimationWarehouse : public QObject, public TreeItem {
  Q_OBJECT

 public:
  // The builder is the plug-in's and outlives the node.
  explicit AnimationWarehouse(JObjectItemBuilder& builder);
  ~AnimationWarehouse() override;

  QString text() override;
  QString typeText() override;
  QString columnText(int index) override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  // The rows of the animations that stay keep their nodes; the others go and the new ones follow.
  void populate() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

 public slots:
  // A new object of the builder's class, when the builder makes them.
  void onCreateObject();
  void onPlayAllAnims();
  void onPlayAllAnimsBackwards();
  // Every animation named like a shader plays on that shader's diffuse texture, on every instance.
  void onPlayAllAnimTex();

 private:
  QTreeWidgetItem* node_ = nullptr;
  JObjectItemBuilder& builder_;
};

}  // namespace JEditor
