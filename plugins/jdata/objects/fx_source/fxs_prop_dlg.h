// The base of the properties dialogs of fx sources: the geometry tabs (Object, Capabilities, Instances, Box)
// and "FxSource", the sequence, rate and gravity every source kind has. A source kind's dialog derives from it,
// binds its help page and appends its own tabs.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/fx_source.h"

namespace JEditor {

class FXSCommonPPImpl;

class FXSPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  FXSPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
             const char* name, bool modal, Qt::WindowFlags flags);
  ~FXSPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object object_;
  FXSCommonPPImpl* common_;
};

}  // namespace JEditor
