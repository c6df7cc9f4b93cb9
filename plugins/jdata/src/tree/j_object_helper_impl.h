// The helper behind the tree item of an engine object: it holds the concept (and finds the object through it
// on first use) or the object with its concept, and answers for the item: its text, its colour (grey while
// the scene-data tool hides the object), its read-only state, its children and the entries other plug-ins
// add to its context menu.
#pragma once

#include "jejwidgets/j_object_item.h"

namespace JEditor {

class JObjectHelperImpl : public JObjectHelper {
  Q_OBJECT

 public:
  explicit JObjectHelperImpl(const J::Concept& concept);
  explicit JObjectHelperImpl(const J::Object& object);
  ~JObjectHelperImpl() override;

  J::Concept concept() override;
  J::Object object() override;
  void setItem(TreeItem* item) override;
  QString text() override;
  QString toolTip() override;
  QColor textColour() override;
  bool readOnly() override;
  // The rows of the concepts' objects (internal ones left out), then those of every child-item builder.
  void populate(const Utils::Vector<J::Concept>& concepts) override;
  // The menu-item builders' entries in name order, after a separator when the menu is not empty.
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  // The standard entries the mask names.
  void addStandardMenuItems(QMenu* menu, unsigned int mask, unsigned int disabled) override;

 public slots:
  void showProperties() override;

 private:
  J::Concept concept_;
  J::Object object_;
  TreeItem* item_ = nullptr;
};

}  // namespace JEditor
