// The properties dialog of a simple sound: the "Object" tab and the "Simple Sound" tab with its fades, volume,
// sample, effect and test player.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/simple_sound.h"

namespace JEditor {

class SSoundPPImpl;

class SimpleSoundPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  SimpleSoundPropDlg(const J::SimpleSound& sound, bool readOnly, const QString& caption, const QPixmap* icon,
                     QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~SimpleSoundPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::SimpleSound sound_;
  SSoundPPImpl* page_;
};

}  // namespace JEditor
