// The "Box adjustment" page of a region: the minimum and maximum corners of its box, each component within
// -10000 to 10000. The minimum's pickers end at the maximum and the maximum's begin at the minimum, so the
// user cannot turn the box inside out; an axis on which the box is empty keeps the whole range open. Every
// written change has the boxes of the region's instances measured again.
#pragma once

#include "jmaths/box.h"
#include "jserver/region.h"
#include "region/region_box_pp.h"

namespace JEditor {

class RegionBoxPPImpl : public RegionBoxPP {
  Q_OBJECT

 public:
  RegionBoxPPImpl(const J::Region& region, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~RegionBoxPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the region's corners again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onMinChanged(const Maths::Vec3f& minimum);
  void onMaxChanged(const Maths::Vec3f& maximum);

 private:
  // The corner (0 the minimum, 1 the maximum) becomes the value unless it is that within 0.001.
  void setCorner(int corner, const Maths::Vec3f& value);
  void showCrossLimits(const Maths::Box3f& box);

  J::Region region_;
};

}  // namespace JEditor
