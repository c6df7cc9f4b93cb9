// The child-item builders ("vesk/core/jdata/jchilditem"): other plug-ins add their own tree items below an
// engine object's item, and may offer to create one from the object's context menu ("Create " and the
// builder's label) or from the 3-D screen's pick menu. When an object's item is filled again, the existing
// child items that are the same as new ones are kept.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jemanager/builder.h"
#include "jserver/group.h"
#include "jserver/object.h"
#include "jutils/vector.h"

namespace J {
struct RayInfo;
}  // namespace J

namespace JEditor {

class TreeItem;

// A tree item that a child-item builder makes.
class JEJWIDGETS_API JChildItem {
 public:
  JChildItem();
  virtual ~JChildItem();
  // Whether both stand for the same thing.
  virtual bool sameAs(JChildItem* other) = 0;
  // The same question; forwards to sameAs unless overridden.
  virtual bool sameItem(JChildItem* other);
};

class JEJWIDGETS_API JChildItemBuilder : public Builder {
 public:
  JChildItemBuilder();
  ~JChildItemBuilder() override;

  // "vesk/core/jdata/jchilditem".
  QString type() override;
  // New items to show below the object's item; each is also a JChildItem.
  virtual Utils::Vector<Utils::Ref<TreeItem>> children(const J::Object& object) = 0;
  virtual bool hasChildren(const J::Object& object) = 0;
  // The text of the creation entry, after "Create ".
  virtual QString label() = 0;
  // Whether objects of that class offer the creation entry.
  virtual bool acceptsClass(unsigned int classType) = 0;
  // The same question; forwards to acceptsClass unless overridden.
  virtual bool offersCreation(unsigned int classType);
  // A new item made at the pick, under the group of the view's camera; none when nothing was made.
  virtual Utils::Ref<TreeItem> createAtPick(const J::RayInfo& pick, const J::Group& group) = 0;
  // A new item made on the object; none when nothing was made.
  virtual Utils::Ref<TreeItem> createOn(const J::Object& object, int reserved1, int reserved2) = 0;
  // Whether the offered entry is enabled.
  virtual bool canCreate() = 0;
};

}  // namespace JEditor
