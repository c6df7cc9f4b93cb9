// The mastering tool's object list: the assets behind a zone row's figures, essential and luxury, each with
// its memory, disk and texture bytes and marked when another zone counted it first; grouped by class under
// "Assets" and "Scene Graph" when the filter asks. The filter's boxes choose what is listed.
#pragma once

#include <QtWidgets/QTreeWidget>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "jserver/object.h"

namespace JEditor {
class ClumperObjDisplayFilter;
}

namespace ClumperHelpers {

class ZoneItem;

// A row with three byte counters, shown in columns 2 to 4; adding to a row adds to every row above it.
class ObjListItem : public QTreeWidgetItem {
 public:
  enum Counter { kMemory, kDisk, kTexture, kCounterCount };

  explicit ObjListItem(QTreeWidget* parent);
  explicit ObjListItem(QTreeWidgetItem* parent);

  void addSize(Counter counter, uint64_t bytes);
  uint64_t size(Counter counter) const { return counters_[counter]; }

  // Columns 2 to 4 sort by number, the others by their text.
  QString key(int column) const;
  bool operator<(const QTreeWidgetItem& other) const override;
  QVariant data(int column, int role) const override;

 private:
  std::array<uint64_t, kCounterCount> counters_{};
};

// "Assets" or "Scene Graph".
class ObjAggItem : public ObjListItem {
 public:
  ObjAggItem(QTreeWidget* parent, const QString& title);
};

// The objects of one engine class, titled from the class's object-item builder.
class ObjTypeItem : public ObjListItem {
 public:
  ObjTypeItem(QTreeWidgetItem* parent, unsigned int classType);

  unsigned int classType() const { return classType_; }
  bool isAsset() const { return isAsset_; }

 private:
  void setup(unsigned int classType);

  unsigned int classType_ = 0;
  bool isAsset_ = false;
};

class ObjectItem : public ObjListItem {
 public:
  ObjectItem(QTreeWidget* parent, const J::Object& object, bool duplicate, bool luxury);
  ObjectItem(QTreeWidgetItem* parent, const J::Object& object, bool duplicate, bool luxury);

  const J::Object& object() const { return object_; }
  bool duplicate() const { return duplicate_; }
  bool luxury() const { return luxury_; }
  // The bytes of an image clip's texture: its whole mip chain, or one level for a luxury row; one byte a texel
  // for a specular map ("_s" names); 0 for other objects and widths that are not a power of two.
  uint64_t textureSize(const J::Object& object) const;

  QVariant data(int column, int role) const override;

 private:
  void setup(const J::Object& object, bool duplicate, bool luxury);

  J::Object object_;
  bool duplicate_ = false;
  bool luxury_ = false;
};

class ObjectList : public QTreeWidget {
  Q_OBJECT

 public:
  // The filter is not owned.
  ObjectList(QWidget* parent, const char* name, JEditor::ClumperObjDisplayFilter* filter);

  // Lists the zone row's assets, or nothing for none; a row that is current already is left as listed.
  void setZoneItem(ZoneItem* row);
  ZoneItem* zoneItem() const { return zoneItem_; }

 public slots:
  void clear();
  void onFilterChanged();
  void onSelectionChanged(QTreeWidgetItem* item);
  void onPropertiesClicked();

 private:
  void populate(const std::vector<J::Object>& assets, bool luxury);
  // The row of the object's class, made under "Assets" or "Scene Graph" when missing.
  ObjTypeItem* typeItem(const J::Object& object);
  ObjAggItem* aggregate(ObjAggItem*& row, const char* title);
  ObjectItem* selectedObject() const;

  JEditor::ClumperObjDisplayFilter* filter_;
  ZoneItem* zoneItem_ = nullptr;
  std::map<unsigned int, ObjTypeItem*> types_;
  ObjAggItem* assets_ = nullptr;
  ObjAggItem* sceneGraph_ = nullptr;
};

}  // namespace ClumperHelpers
