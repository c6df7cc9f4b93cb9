// The properties dialog of an animation: the "Object" tab and the "Animation" viewer of its segments, tracks
// and keys; help page "J_Data/animation.html".
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/animation.h"

namespace JEditor {

class AnimationPPImpl;

class AnimationPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  AnimationPropDlg(const J::Animation& animation, bool readOnly, const QString& caption, const QPixmap* icon,
                   QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~AnimationPropDlg() override;

 public slots:
  // A change from elsewhere re-reads the Object tab and the viewer.
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Animation animation_;
  AnimationPPImpl* page_;
};

}  // namespace JEditor
