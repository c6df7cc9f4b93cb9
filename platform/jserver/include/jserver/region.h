// Regions: the geometry of a box of space that raises bounds events when bodies enter or leave it. Its box
// is read and set through Geom.
#pragma once

#include "jmaths/box.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Region : public Geom {
  J_KIND_MEMBERS(Region, Geom)

  static Region create(const char* name, const Maths::Box3f& box, const Database& database = Database());
};

}  // namespace J
