// The properties dialog of a portal instance: the instance tabs (Object, Scene Graph, Capabilities, Box) and
// "Portal Instance", its neighbour and whether loading goes through it. Its pages re-read only for a change
// of the portal instance itself made elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"
#include "jserver/portal.h"

namespace JEditor {

class PortalInstPPImpl;

class PortalInstPropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  PortalInstPropDlg(const J::Object& portal, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                    unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                    QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~PortalInstPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::PortalInstance portal_;
  PortalInstPPImpl* page_;
};

}  // namespace JEditor
