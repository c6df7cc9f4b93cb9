// The "Box" page of a geometry: the corners of its bounding box, six significant digits each. It re-reads on
// every change of the geometry the scene-data tool announces, its own dialog's edits included, since those
// may change the box.
#pragma once

#include "geom/lbox_display_pp.h"
#include "jserver/geom.h"

namespace JEditor {

class GeomBoxPPImpl : public LBoxDisplayPP {
  Q_OBJECT

 public:
  // The read-only flag changes nothing: the page only shows.
  GeomBoxPPImpl(const J::Geom& geom, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~GeomBoxPPImpl() override;

 private slots:
  void onObjectChanged(const J::Object& object);

 private:
  void read();

  J::Geom geom_;
};

}  // namespace JEditor
