// The "Instances" page of a geometry: the instances that show it, sorted by name ("<unnamed>" for an empty
// one, internal ones left out), with "Properties..." for the selected one. The list follows every object the
// scene-data tool makes or destroys, refilled once per turn of the event loop however many there were.
#pragma once

#include "geom/geom_insts_pp.h"
#include "jserver/geom.h"

namespace JEditor {

class GeomInstsPPImpl : public GeomInstsPP {
  Q_OBJECT

 public:
  // The read-only flag changes nothing: the page edits nothing.
  GeomInstsPPImpl(const J::Geom& geom, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~GeomInstsPPImpl() override;

 signals:
  // Part of every page's face; this page edits nothing and never emits it.
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  void onInstancePropsClicked();
  void onInstanceSelectionChanged();
  // Fills the list again at once; nothing is selected afterwards.
  void loadObject();

 private slots:
  // An object came or went: one refill on the next turn of the event loop, when the tool knows the change.
  void onObjectLifetime();
  void refillIfDue();

 private:
  J::Geom geom_;
  bool refillDue_ = false;
};

}  // namespace JEditor
