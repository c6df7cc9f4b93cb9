// The properties dialog of a transition instance: the instance tabs (Object, Scene Graph, Capabilities, Box)
// with its own help page. It re-reads only for changes of its own transition instance made elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"

namespace JEditor {

class TransitionInstPropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  TransitionInstPropDlg(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                        unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                        QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~TransitionInstPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object transitionInstance_;
};

}  // namespace JEditor
