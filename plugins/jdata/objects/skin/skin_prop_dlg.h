// The properties dialog of a jointed mesh (skin): the geometry tabs, then the read-only tables "Vertices",
// "Wedges" and "Triangles"; help page "J_Data/skin.html".
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/skin.h"

namespace JEditor {

class SkinPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  SkinPropDlg(const J::Skin& skin, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
              const char* name, bool modal, Qt::WindowFlags flags);
  ~SkinPropDlg() override;

 public slots:
  // The geometry tabs re-read; the tables keep what they showed.
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Skin skin_;
};

}  // namespace JEditor
