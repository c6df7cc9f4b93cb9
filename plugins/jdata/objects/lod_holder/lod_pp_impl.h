// The "LOD Transitions" page of a level-of-detail holder: its levels' geometries in level order (an empty
// level has no row), each opening its own properties dialog from the button beside the list, also in a
// read-only dialog, and the range between levels and the time of the blend from one level to the next.
#pragma once

#include "jserver/lodholder.h"
#include "lod_holder/lod_pp.h"

namespace JEditor {

class LodPPImpl : public LodPP {
  Q_OBJECT

 public:
  LodPPImpl(const J::LodHolder& holder, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~LodPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Lists the levels and reads the range and time again; no row is chosen afterwards.
  virtual void onObjectChanged();

 protected slots:
  void onChangedRange(float range);
  void onChangedTime(float seconds);
  void onPropsClicked();
  void onLODSelectionChanged();

 private:
  void rebuildList();

  J::LodHolder holder_;
};

}  // namespace JEditor
