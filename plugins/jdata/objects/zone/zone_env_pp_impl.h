// The "Environment" page of a zone: the environment the zone is rendered with, chosen among the environments
// of the open databases (or none), created or opened from the chooser. The zone's environment is read and set
// through the scene-data tool, which may keep one of its own for the zone.
#pragma once

#include "jserver/zone.h"
#include "zone/zone_env_pp.h"

namespace JEditor {

class ZoneEnvPPImpl : public ZoneEnvPP {
  Q_OBJECT

 public:
  ZoneEnvPPImpl(const J::Object& zone, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~ZoneEnvPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Selects the zone's environment again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  // The user's choice: the zone gets it, and the zone and the environment are announced as changed.
  void onEnvChanged(const J::Object& chosen);

 private:
  J::Zone zone_;
  // Set while the page selects the zone's environment itself: the chooser's echo of it is no choice.
  bool loading_ = false;
};

}  // namespace JEditor
