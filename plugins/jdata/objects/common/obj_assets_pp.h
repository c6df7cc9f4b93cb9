// The form of the Object page: the object's disk and memory sizes and the list of the assets it uses, with a
// button that opens the selected asset's properties. Widgets and texts only; the page class fills it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_obj_assets_pp.h"

namespace JEditor {

class ObjAssetsPP : public QWidget, public Ui_ObjAssetsPP {
  Q_OBJECT

 public:
  ObjAssetsPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
