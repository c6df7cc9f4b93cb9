// The properties dialog of an fx instance: the instance tabs (Object, Scene Graph, Capabilities, Box) and
// "Fx", its override of the source's emission rate. It re-reads only for a change of its own instance made
// elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"
#include "jserver/fx_instance.h"

namespace JEditor {

class FXInstancePPImpl;

class FXInstancePropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  FXInstancePropDlg(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                    unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                    QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~FXInstancePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object object_;
  FXInstancePPImpl* page_;
};

}  // namespace JEditor
