// The "Capabilities" page of the instance dialogs: the instance's own seven capability flags, each usable only
// as far as its geometry offers it. Intersectable and disabled go through the scene-data tool, which keeps an
// override table for some instances; the others are the engine's.
#pragma once

#include "geom/geom_flags_pp.h"
#include "jserver/instance.h"

namespace JEditor {

class InstFlagsPPImpl : public GeomFlagsPP {
  Q_OBJECT

 public:
  InstFlagsPPImpl(const J::Object& instance, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~InstFlagsPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Reads the flags, then enables each box as the geometry's capabilities and the read-only flag allow.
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
  // A flag by the scene-data tool's index (0 visible, 1 intersectable ... 6 disabled).
  void applyFlag(int flag, bool on);
  void setEnableStates();
  QCheckBox* box(int flag) const;

  J::Instance instance_;
  bool readOnly_;
};

}  // namespace JEditor
