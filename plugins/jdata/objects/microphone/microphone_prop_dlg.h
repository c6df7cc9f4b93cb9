// The properties dialog of a microphone: the instance tabs (Object, Scene Graph, Capabilities, Box) and the
// "Microphone" tab with its input type, volume and effect override. Its pages re-read only for a change of
// the microphone itself made elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"
#include "jserver/sound_instance.h"

namespace JEditor {

class MicrophonePPImpl;

class MicrophonePropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  MicrophonePropDlg(const J::Object& microphone, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                    unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                    const char* name, bool modal, Qt::WindowFlags flags);
  ~MicrophonePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Microphone microphone_;
  MicrophonePPImpl* page_;
};

}  // namespace JEditor
