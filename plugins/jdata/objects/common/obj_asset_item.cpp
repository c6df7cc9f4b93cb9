#include "common/obj_asset_item.h"

#include <QtGui/QPixmap>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

namespace {

// The asset's own builder, else the fallback one.
JObjectItemBuilder* builderOf(const J::Object& asset) {
  JObjectItemBuilder* builder = findObjectItemBuilder(asset);
  return builder ? builder : findObjectItemBuilder(QStringLiteral("Unknown"));
}

}  // namespace

ObjAssetItem::ObjAssetItem(const J::Object& asset, Kind kind, QTreeWidget* list)
    : QTreeWidgetItem(list), asset_(asset), kind_(kind) {
  setText(0, QString::fromUtf8(static_cast<const char*>(asset_.name())));
  if (JObjectItemBuilder* builder = builderOf(asset_)) {
    if (const QPixmap* icon = builder->pixmap()) setIcon(0, QIcon(*icon));
    setText(1, builder->label());
  }
  setText(2, kind_ == kLifetime ? QStringLiteral("life") : QStringLiteral("load"));
}

ObjAssetItem::~ObjAssetItem() = default;

}  // namespace JEditor
