// The properties dialog of a sound instance: the instance tabs (Object, Scene Graph, Capabilities, Box) and
// "Sound Instance", its own page. It re-reads for a change of its instance made elsewhere, and its page alone
// for any change of the instance's sound (whose samples the page lists), also one this dialog announced.
#pragma once

#include "instance/instance_prop_dlg.h"
#include "jserver/sound_instance.h"

namespace JEditor {

class SoundInstancePPImpl;

class SoundInstancePropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  SoundInstancePropDlg(const J::SoundInstance& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                       unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~SoundInstancePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  bool isItsSound(const J::Object& object) const;

  J::SoundInstance instance_;
  SoundInstancePPImpl* page_;
};

}  // namespace JEditor
