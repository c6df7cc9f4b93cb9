/*
 * Keeps a warehouse's list in step with asset lifetimes; a null warehouse is skipped.
 */
#include "asset.h"

#include "warehouse.h"

namespace Draw {

Asset::Asset(Warehouse* warehouse) : warehouse_(warehouse) {
  if (warehouse_) warehouse_->append(this);
}

Asset::~Asset() {
  if (warehouse_) warehouse_->remove(this);
  warehouse_ = nullptr;
}

}  // namespace Draw
