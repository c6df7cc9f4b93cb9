/*
 * Makes a region from a box, with recordOfNew given its name and database.
 */
#include "jserver/region.h"

#include "jkworld/region.h"
#include "kind_lookup.h"

namespace J {

Region Region::create(const char* name, const Maths::Box3f& box, const Database& database) {
  return Region(recordOfNew(new JtRegion(box), name, database));
}

}  // namespace J
