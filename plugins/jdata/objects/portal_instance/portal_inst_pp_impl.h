// The "Portal Instance" page: the neighbouring portal instance and the name under which the portal refers to
// it, shown, with a button that opens the neighbour's own dialog; and "Load Through", which the scene-data
// tool records for the portal instance to be stored with (the engine's own flag stays on while the file is
// open).
#pragma once

#include "jserver/portal.h"
#include "portal_instance/portal_inst_pp.h"

namespace JEditor {

class PortalInstPPImpl : public PortalInstPP {
  Q_OBJECT

 public:
  PortalInstPPImpl(const J::PortalInstance& portal, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~PortalInstPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the neighbour, its name and the recorded load-through flag again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void loadObject();
  void onNIPropsClicked();
  void onLoadThrough(bool on);

 private:
  J::PortalInstance portal_;
};

}  // namespace JEditor
