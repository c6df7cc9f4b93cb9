/*
 * Fills six labels from the geometry's bounding box, once when made and again from the tool's
 * change signal. The slot compares handles first, so changes of other objects cost no re-read.
 * Without the tool the page keeps its first values.
 */
#include "geom/geom_box_pp_impl.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jmaths/box.h"

namespace JEditor {

namespace {

// With 'g' and 6, 1234567 shows as 1.23457e+06 while 0.5 stays 0.5.
QString coordinate(float value) { return QString::number(value, 'g', 6); }

}  // namespace

GeomBoxPPImpl::GeomBoxPPImpl(const J::Geom& geom, bool, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : LBoxDisplayPP(parent, name, flags), geom_(geom) {
  read();
  if (JData* tool = getJData()) connect(tool, &JData::objectChanged, this, &GeomBoxPPImpl::onObjectChanged);
}

GeomBoxPPImpl::~GeomBoxPPImpl() = default;

void GeomBoxPPImpl::onObjectChanged(const J::Object& object) {
  if (object == geom_) read();
}

void GeomBoxPPImpl::read() {
  BusyMark busy;
  const Maths::Box3f box = geom_.box();
  lblMinX_->setText(coordinate(box.min.x));
  lblMinY_->setText(coordinate(box.min.y));
  lblMinZ_->setText(coordinate(box.min.z));
  lblMaxX_->setText(coordinate(box.max.x));
  lblMaxY_->setText(coordinate(box.max.y));
  lblMaxZ_->setText(coordinate(box.max.z));
}

}  // namespace JEditor
