/*
 * Fills the row's three columns once, at construction, so later changes to the asset do not show.
 * An asset without a builder has a name and kind but no class label or icon.
 */
#include "common/obj_asset_item.h"

#include <QtGui/QPixmap>

#include "common/object_rows.h"
#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

ObjAssetItem::ObjAssetItem(const J::Object& asset, Kind kind, QTreeWidget* list)
    : QTreeWidgetItem(list), asset_(asset), kind_(kind) {
  setText(0, QString::fromUtf8(static_cast<const char*>(asset_.name())));
  if (JObjectItemBuilder* builder = builderOrUnknown(asset_)) {
    if (const QPixmap* icon = builder->pixmap()) setIcon(0, QIcon(*icon));
    setText(1, builder->label());
  }
  setText(2, kind_ == kLifetime ? QStringLiteral("life") : QStringLiteral("load"));
}

ObjAssetItem::~ObjAssetItem() = default;

}  // namespace JEditor
