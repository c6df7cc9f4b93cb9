// The Object page of every properties dialog: the object's disk and memory sizes and the assets it uses,
// its lifetime assets ("life") then its load-time assets ("load"), internal ones left out; "Properties"
// opens the selected asset's dialog. It only shows: the read-only flag changes nothing here.
#pragma once

#include "common/obj_assets_pp.h"
#include "jserver/object.h"

namespace JEditor {

class ObjAssetsPPImpl : public ObjAssetsPP {
  Q_OBJECT

 public:
  ObjAssetsPPImpl(const J::Object& object, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~ObjAssetsPPImpl() override;

 signals:
  // Part of every page's face; this page edits nothing and never emits it.
  void objectChanged(const J::Object& object);

 public slots:
  // Reads the sizes and the asset list again; nothing is selected afterwards.
  void onObjectChanged();

 private slots:
  void onPropsClicked();
  void setWidgetStates();

 private:
  J::Object object_;
};

}  // namespace JEditor
