// The properties dialog of an environment: the "Object" tab, then "Fog", "Environment" (ambient colour and
// sky box) and "Sound".
#pragma once

#include "common/obj_prop_dlg.h"

namespace JEditor {

class EnvFogPPImpl;
class EnvPPImpl;
class EnvSoundPPImpl;

class EnvPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  EnvPropDlg(const J::Object& environment, bool readOnly, const QString& caption, const QPixmap* icon,
             QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~EnvPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 protected:
  // Shown for the first time the dialog is wired to the editor: the fog page may repair what it found.
  void showEvent(QShowEvent* event) override;

 private:
  J::Object environment_;
  EnvFogPPImpl* fog_;
  EnvPPImpl* own_;
  EnvSoundPPImpl* sound_;
};

}  // namespace JEditor
