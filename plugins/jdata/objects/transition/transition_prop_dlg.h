// The properties dialog of a transition: the geometry tabs (Object, Capabilities, Instances, Box) and its help page.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/transition.h"

namespace JEditor {

class TransitionPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  TransitionPropDlg(const J::Transition& transition, bool readOnly, const QString& caption, const QPixmap* icon,
                    QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~TransitionPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Transition transition_;
};

}  // namespace JEditor
