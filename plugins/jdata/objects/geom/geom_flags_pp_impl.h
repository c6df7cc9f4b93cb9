// The "Capabilities" page of a geometry: its seven capability flags. Switching a flag off first switches it
// off on every instance of the geometry, and disabling the geometry first disables every instance; switching
// on, or enabling, touches the geometry alone. In a read-only dialog every box is disabled.
#pragma once

#include "geom/geom_flags_pp.h"
#include "jserver/geom.h"

namespace JEditor {

class GeomFlagsPPImpl : public GeomFlagsPP {
  Q_OBJECT

 public:
  GeomFlagsPPImpl(const J::Geom& geom, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~GeomFlagsPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Reads every flag from the geometry again.
  virtual void onObjectChanged();

 protected slots:
  void onVisible(bool on);
  void onCollidee(bool on);
  void onCollider(bool on);
  void onBoundsEvent(bool on);
  void onIntersectable(bool on);
  void onLightable(bool on);
  void onDisabled(bool on);

 private:
  // A capability by its index in the scene-data tool's flag numbering (0 visible ... 5 lightable).
  void applyCapability(int flag, bool on);
  QCheckBox* box(int flag) const;

  J::Geom geom_;
};

}  // namespace JEditor
