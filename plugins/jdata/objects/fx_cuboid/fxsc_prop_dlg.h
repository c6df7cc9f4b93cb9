// The properties dialog of a cuboid fx source: the fx source tabs (Object, Capabilities, Instances, Box,
// FxSource) and "Cuboid", where its particles start and how fast they leave.
#pragma once

#include "fx_source/fxs_prop_dlg.h"

namespace JEditor {

class FXSCuboidPPImpl;

class FXSCuboidPropDlg : public FXSPropDlg {
  Q_OBJECT

 public:
  FXSCuboidPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                   QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~FXSCuboidPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object object_;
  FXSCuboidPPImpl* cuboid_;
};

}  // namespace JEditor
