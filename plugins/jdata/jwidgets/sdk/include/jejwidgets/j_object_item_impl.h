// The base of the tree items of engine objects: made from a concept (the object is found through it) or from
// an object (which brings its concept), it keeps the helper the scene-data tool makes for it and answers
// its texts, colour, read-only state and context menu through that helper. By default an item opens, keeps
// its children over a close, adds none and is no folder; the classes' items say otherwise.
#pragma once

#include "jejwidgets/export.h"
#include "jejwidgets/j_object_item.h"

namespace JEditor {

class JEJWIDGETS_API JObjectItemImpl : public JObjectItem {
 public:
  explicit JObjectItemImpl(const J::Concept& concept);
  explicit JObjectItemImpl(const J::Object& object);
  ~JObjectItemImpl() override;

  J::Concept concept() override;
  J::Object object() override;

  QString text() override;
  // The label of the class's builder.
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

 protected:
  // Null only while no scene-data tool runs.
  JObjectHelper* helper() { return helper_.get(); }

 private:
  Utils::Ref<JObjectHelper> helper_;
  QTreeWidgetItem* node_ = nullptr;
};

}  // namespace JEditor
