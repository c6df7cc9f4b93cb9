// The builders of plain groups, markers (start positions, hearts, effects, links: an empty region in a group
// of their own) and boxes (trigger volumes and collide boxes: a region around the eight corners of a box
// mesh).
#include "exporter_log.h"
#include "jexport.h"
#include "jserver/region.h"
#include "maxsdk/inode.h"
#include "walk/coordinates.h"
#include "walk/object_creation.h"

namespace {

// Nodes with the same engine name share one region. A region that is found keeps its own box,
// `box` being used only for a new one, and only a new one is tagged as created.
J::Region findOrCreateRegion(JExport& run, const char* name, const Maths::Box3f& box) {
  J::Region region = J::Region::find(name);
  if (region.valid()) return region;
  region = J::Region::create(name, box, J::Database());
  run.tagCreated(region);
  return region;
}

// Deletes the triangle object when the conversion made it.
class TriangleHold {
 public:
  // The conversion writes mustDelete_ while triangles_ is being initialised, so mustDelete_ must
  // stay declared before triangles_; in the other order its `false` initialiser would run
  // afterwards and the converted object would never be deleted.
  TriangleHold(Object* object) : triangles_(toTriObject(object, mustDelete_)) {}
  ~TriangleHold() {
    if (mustDelete_) triangles_->DeleteMe();
  }
  // A copy would delete the same triangle object a second time.
  TriangleHold(const TriangleHold&) = delete;
  TriangleHold& operator=(const TriangleHold&) = delete;
  TriObject* get() const { return triangles_; }

 private:
  bool mustDelete_ = false;
  TriObject* triangles_;
};

}  // namespace

J::Object JExport::exportGroup(INode* node, const J::Group& parent) {
  const J::Group group = createGroup(node, parent);
  animMgr->addNode(node, group);
  applyPropertyEntries(node, group, J::Instance());
  return group;
}

J::Object JExport::exportMarker(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  // A marker has no extent, so its region gets a box of size zero; addVisibleInstanceBoxes later
  // leaves such boxes out.
  const J::Region region = findOrCreateRegion(*this, name, Maths::Box3f(0, 0, 0, 0, 0, 0));
  const J::Group group = createGroup(node, parent);
  const J::Instance instance = createInstance(name, region, group);
  animMgr->addNode(node, group);
  applyPropertyEntries(node, group, instance);
  return group;
}

J::Object JExport::exportBox(INode* node, const J::Group& parent, bool collide) {
  const Utils::String name = engineName(node);
  Maths::Box3f box;
  {
    // The inner block ends the hold before any engine object is made, and both error returns
    // inside it release the triangles as well. Only the box outlives it.
    TriangleHold triangles(node->EvalWorldState(0, TRUE).obj);
    if (!triangles.get()) {
      EXPORTER_ERROR("Can't convert box '%s' to tri object", static_cast<const char*>(name));
      return J::Object();
    }
    Mesh& mesh = triangles.get()->GetMesh();
    // Only the number of vertices is checked, not that they form a box. The region is the box
    // around the eight converted points, so a mesh turned against the axes gets a larger one: a
    // square of side 2 turned by 45 degrees spans about 2.83.
    if (mesh.getNumVerts() != 8) {
      EXPORTER_ERROR("Can't convert box node '%s' - not 8 vertices", static_cast<const char*>(name));
      return J::Object();
    }
    Matrix3 full, rotation;
    objectOffsetMatrix(node, full, rotation);
    for (int i = 0; i < 8; ++i) {
      Maths::Vec3<float> corner;
      convertPoint(mesh.getVert(i) * full, corner);
      box.add(corner);
    }
  }
  J::Region region = findOrCreateRegion(*this, name, box);
  if (collide) {
    region.setVisible(false);
    region.setIntersectable(true);
    region.setCollideable(true);
  }
  // Runs after the collide flags, so whatever it sets on the region has the last word.
  applyGeomConfig(node, region);
  const J::Group group = createGroup(node, parent);
  const J::Instance instance = createInstance(name, region, group);
  animMgr->addNode(node, group);
  applyPropertyEntries(node, group, instance);
  return group;
}
