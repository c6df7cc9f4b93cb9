// The data behind one node of the tree tool: its texts, picture and colour, how it opens and closes, what
// Return does and the entries it adds to a context menu.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include "jemanager/export.h"
#include "jutils/object.h"

class QMenu;
class QPixmap;
class QTreeWidgetItem;

namespace JEditor {

class RefHolder;

class JEMANAGER_API TreeItem : public Utils::Object {
 public:
  TreeItem();
  ~TreeItem() override;
  // Column 0; the tree shows "<unnamed>" for an empty text.
  virtual QString text() = 0;
  // Column 1.
  virtual QString typeText() = 0;
  // The list columns 2 to 5, for the indexes 0 to 3.
  virtual QString columnText(int index) = 0;
  virtual QString toolTip() = 0;
  // Null for none.
  virtual QPixmap* pixmap() = 0;
  virtual QColor textColour() = 0;
  // Makes the child nodes as the node opens.
  virtual void populate() = 0;
  // Asked before opening (true) and before closing (false); false refuses.
  virtual bool allowOpen(bool opening) = 0;
  // Whether the children are dropped on close and made again on the next open.
  virtual bool rebuildOnOpen() = 0;
  // Whether the node shows an open box.
  virtual bool expandable() = 0;
  // The tree node that shows the item (null unlinks it).
  virtual void setNode(QTreeWidgetItem* node) = 0;
  virtual QTreeWidgetItem* node() = 0;
  virtual void returnPressed() = 0;
  // Adds the item's entries to the menu (their ids in the actions' data); the holder keeps what the entries
  // need alive while the menu shows.
  virtual Utils::Ref<RefHolder> contextMenu(QMenu* menu) = 0;
  // Whether the item's data lies in a read-only file.
  virtual bool readOnly() = 0;
};

}  // namespace JEditor
