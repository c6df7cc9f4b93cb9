/*
 * Gives handles access to the world's JtSkin, whose weights lie in one flat table with a fixed
 * number of entries for each wedge. Reading goes by entry, the place within a wedge's row, while
 * setWeight() goes by joint number and leaves the choice of entry to the world. Each access pins
 * the object first and gives 0 or kFailure when the pin or the range check fails.
 */
#include "jserver/skin.h"

#include "jkworld/skin.h"
#include "jserver/mesh.h"
#include "kernel_object.h"
#include "kind_lookup.h"
#include "mesh_access.h"

namespace J {

namespace {

JtProtector<JtSkin> skinOf(const ObjectBase& skin) { return kernelObject<JtSkin>(skin, Skin::classType()); }

// The place of the wedge's entry in the weight table, when the table holds it.
bool entryAt(const JtSkin& skin, unsigned int wedge, unsigned int entry, uint32_t& at) {
  // Row times width plus entry: with four joints per wedge, entry 1 of wedge 2 is at 9. The
  // product is taken in 64 bits, since wedge 0x40000000 times four would wrap to 0 in 32 bits and
  // pass the count check.
  const uint64_t place = static_cast<uint64_t>(wedge) * skin.jointsPerWedge() + entry;
  // Without the first test, entry 4 of a row of four would read entry 0 of the next wedge.
  if (entry >= skin.jointsPerWedge() || place >= skin.weights().count()) return false;
  at = static_cast<uint32_t>(place);
  return true;
}

}  // namespace

Skin Skin::create(const char* name, const Database& database) {
  return Skin(recordOfNew(new JtSkin(kJointsPerWedge), name, database));
}

VertexIterator Skin::vertices() const { return VertexIterator(*this); }

WedgeIterator Skin::wedges() const { return WedgeIterator(*this); }

TriangleIterator Skin::triangles() const { return TriangleIterator(*this); }

unsigned int Skin::triangleCount() const { return heldCount(*this, Held::kTriangles); }

unsigned int Skin::vertexCount() const { return heldCount(*this, Held::kVertices); }

unsigned int Skin::wedgeCount() const { return heldCount(*this, Held::kWedges); }

unsigned int Skin::setWeight(unsigned int wedge, unsigned int joint, float weight) {
  const JtProtector<JtSkin> pin = skinOf(*this);
  if (!pin.valid() || !liveWedge(*pin, wedge) || joint > kMostJoint) return kFailure;
  if (pin->weight(wedge, joint, weight) != 0) return kFailure;
  // Marks the skin as changed only once the world has taken the weight, so a refused call leaves
  // the mark alone.
  pin->modified(true);
  return 0;
}

unsigned int Skin::joint(unsigned int wedge, unsigned int entry) const {
  const JtProtector<JtSkin> pin = skinOf(*this);
  uint32_t at = 0;
  return pin.valid() && entryAt(*pin, wedge, entry, at) ? pin->weights()[at].joint : 0;
}

float Skin::weight(unsigned int wedge, unsigned int entry) const {
  const JtProtector<JtSkin> pin = skinOf(*this);
  uint32_t at = 0;
  return pin.valid() && entryAt(*pin, wedge, entry, at) ? pin->weights()[at].weight : 0.0f;
}

}  // namespace J
