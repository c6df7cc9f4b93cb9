// The properties dialog of a portal: the geometry tabs (Object, Capabilities, Instances, Box) and its help page.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/portal.h"

namespace JEditor {

class PortalPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  PortalPropDlg(const J::Portal& portal, bool readOnly, const QString& caption, const QPixmap* icon,
                QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~PortalPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Portal portal_;
};

}  // namespace JEditor
