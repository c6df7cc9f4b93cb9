// One row of the Object page's asset list: the asset's name with its class icon, its class label, and
// "life" or "load" for an asset the object keeps for its lifetime or one the loader brings in with it.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include "jserver/object.h"

namespace JEditor {

class ObjAssetItem : public QTreeWidgetItem {
 public:
  enum Kind { kLifetime = 0, kLoadTime = 1 };

  // Appends itself to the list.
  ObjAssetItem(const J::Object& asset, Kind kind, QTreeWidget* list);
  ~ObjAssetItem() override;

  const J::Object& asset() const { return asset_; }
  Kind kind() const { return kind_; }

 private:
  J::Object asset_;
  Kind kind_;
};

}  // namespace JEditor
