// The tree items of engine objects and the helper behind each: an item holds the object's concept (its
// object is resolved from it on first use) or the object itself, and asks its helper for its texts, colours,
// read-only state, children and context menu. The scene-data tool makes the helpers; the object-item
// builders make the items.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "jejwidgets/export.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jserver/concept.h"
#include "jserver/object.h"
#include "jutils/vector.h"

class QMenu;

namespace JEditor {

class JEJWIDGETS_API JObjectItem : public TreeItem {
 public:
  JObjectItem();
  ~JObjectItem() override;
  virtual J::Concept concept() = 0;
  virtual J::Object object() = 0;
};

class JEJWIDGETS_API JObjectHelper : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  // The bits of addStandardMenuItems' masks.
  static constexpr unsigned int kProperties = 1;
  static constexpr unsigned int kDuplicate = 2;
  static constexpr unsigned int kDelete = 4;
  static constexpr unsigned int kCreate = 8;
  static constexpr unsigned int kRelocate = 16;

  JObjectHelper();
  ~JObjectHelper() override;

  virtual J::Concept concept() = 0;
  virtual J::Object object() = 0;
  // The tree item the helper serves, which populate fills.
  virtual void setItem(TreeItem* item) = 0;
  virtual QString text() = 0;
  virtual QString toolTip() = 0;
  virtual QColor textColour() = 0;
  virtual bool readOnly() = 0;
  // Makes the child items of the helper's item, one per concept whose object is not internal, then the
  // items of the child-item builders.
  virtual void populate(const Utils::Vector<J::Concept>& concepts) = 0;
  // Adds a separator to a menu that is not empty and the entries of every menu-item builder for the object.
  virtual Utils::Ref<RefHolder> contextMenu(QMenu* menu) = 0;
  // Appends the standard entries the mask names; those in `disabled` are disabled.
  virtual void addStandardMenuItems(QMenu* menu, unsigned int mask, unsigned int disabled) = 0;

 public slots:
  // Opens or raises the properties dialog of the helper's object.
  virtual void showProperties() = 0;
};

}  // namespace JEditor
