/*
 * Shows the object's sizes and one row for each asset that is not internal, and opens the
 * properties of the selected row. Construction and later changes share one refresh, which rebuilds
 * the whole list.
 */
#include "common/obj_assets_pp_impl.h"

#include "common/obj_asset_item.h"
#include "common/open_properties.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/list.h"

namespace JEditor {

namespace {

void listAssets(const J::List& assets, ObjAssetItem::Kind kind, QTreeWidget* list) {
  JData* tool = getJData();
  for (unsigned int index = 0; index < assets.size(); ++index) {
    const J::Object asset = assets.at(index);
    // Without the tool nothing can be recognised as internal, so every asset is listed.
    if (tool && tool->isInternal(asset)) continue;
    // The list owns the row and deletes it when cleared.
    new ObjAssetItem(asset, kind, list);
  }
}

}  // namespace

ObjAssetsPPImpl::ObjAssetsPPImpl(const J::Object& object, bool, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : ObjAssetsPP(parent, name, flags), object_(object) {
  listAssets_->sortByColumn(0, Qt::AscendingOrder);
  connect(btnProps_, &QPushButton::clicked, this, &ObjAssetsPPImpl::onPropsClicked);
  connect(listAssets_, &QTreeWidget::itemSelectionChanged, this, &ObjAssetsPPImpl::setWidgetStates);
  onObjectChanged();
}

ObjAssetsPPImpl::~ObjAssetsPPImpl() = default;

void ObjAssetsPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    edtDiskSize_->setText(QString::number(object_.diskSize()));
    edtMemSize_->setText(QString::number(object_.memorySize()));
    // Old rows go first, since the two calls below only append; an asset in both lists gets two
    // rows.
    listAssets_->clear();
    listAssets(object_.assets(), ObjAssetItem::kLifetime, listAssets_);
    listAssets(object_.loadAssets(), ObjAssetItem::kLoadTime, listAssets_);
  }
  // The new rows start unselected, so this turns the properties button off until one is picked.
  setWidgetStates();
}

void ObjAssetsPPImpl::onPropsClicked() {
  const QList<QTreeWidgetItem*> selected = listAssets_->selectedItems();
  if (selected.isEmpty()) return;
  // The cast holds because listAssets() puts only ObjAssetItem rows in this list; keep it so when
  // adding rows.
  openPropertiesOf(static_cast<ObjAssetItem*>(selected.first())->asset());
}

void ObjAssetsPPImpl::setWidgetStates() { btnProps_->setEnabled(!listAssets_->selectedItems().isEmpty()); }

}  // namespace JEditor
