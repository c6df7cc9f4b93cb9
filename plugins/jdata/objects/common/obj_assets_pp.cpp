/*
 * Builds the form's widgets, names it "ObjAssetsPP" when no name is given, and opens at 382 by 266
 * pixels or larger.
 */
#include "common/obj_assets_pp.h"

#include <QtWidgets/QHeaderView>

namespace JEditor {

ObjAssetsPP::ObjAssetsPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ObjAssetsPP"));
  // Stretched columns share the list's full width and cannot be resized by hand.
  listAssets_->header()->setSectionResizeMode(QHeaderView::Stretch);
  resize(minimumSizeHint().expandedTo(QSize(382, 266)));
}

void ObjAssetsPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
