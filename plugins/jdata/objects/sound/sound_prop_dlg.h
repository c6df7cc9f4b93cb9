// The properties dialog of a sound: the geometry tabs (Object, Capabilities, Instances, Box) and "Sound", the
// sound's own page, whose changes of the samples and effect also reach the tree.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/sound.h"

namespace JEditor {

class SoundPPImpl;

class SoundPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  SoundPropDlg(const J::Sound& sound, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
               const char* name, bool modal, Qt::WindowFlags flags);
  ~SoundPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Sound sound_;
  SoundPPImpl* page_;
};

}  // namespace JEditor
