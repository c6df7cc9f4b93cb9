// The properties dialog of a zone: the "Object" tab and "Environment", the zone's environment.
#pragma once

#include "common/obj_prop_dlg.h"

namespace JEditor {

class ZoneEnvPPImpl;

class ZonePropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  ZonePropDlg(const J::Object& zone, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
              const char* name, bool modal, Qt::WindowFlags flags);
  ~ZonePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object zone_;
  ZoneEnvPPImpl* environment_;
};

}  // namespace JEditor
