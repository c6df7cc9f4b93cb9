// Level-of-detail groups of meshes over glTF scenes, exported in batch and read back through the engine: the
// levels collected from the detail nodes, a missing level, children that are no detail nodes, one holder for
// the instances of one group, names, the range and time the group sets, and the checks of the levels' boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jexport.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "walk/node_kinds.h"
#include "walk_testing.h"

namespace {

using WalkTesting::NodeSpec;
using WalkTesting::Shape;

// Each test lists its nodes, exports them in batch and then looks up the resulting engine objects
// by name in the output database. Engine names are built from the group's name: mesh_lod1_hi under
// tree becomes mesh_lod1_tree, held by meshLOD_tree. exportLevel() adds the zone, runs the export,
// opens out.j and returns the walk's log lines, which matching() then narrows to one kind of
// message. The database is kept in a member so that it stays open for the lookups made after
// exportLevel() has returned.
class LodTest : public WalkTesting::WalkTest {
 protected:
  // Exports the nodes under a zone; the lines of the walk.
  std::vector<std::string> exportLevel(std::vector<NodeSpec> nodes) {
    // The zone takes index 0 and pushes the caller's nodes up by one, so the indices they hold
    // must be moved as well.
    nodes.insert(nodes.begin(), NodeSpec("ZONE_A"));
    for (size_t i = 1; i < nodes.size(); ++i) {
      // A parent of 0, the caller's first node, becomes 1. A top-level node's -1 becomes 0, which
      // is the zone, so no separate case is needed.
      nodes[i].parent += 1;
      // A negative value means that the node shares no mesh and has to stay negative; sharing(1)
      // becomes 2.
      if (nodes[i].meshOf >= 0) nodes[i].meshOf += 1;
    }
    open(nodes);
    const WalkTesting::Export run = exportScene();
    // The checks here are EXPECTs because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(run.result, 1);
    database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
    EXPECT_TRUE(database_.valid());
    return walkLines(run);
  }
  static std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  // Names come in the holder's own order, so comparing them also checks that level 1 is at index
  // 0.
  static std::vector<std::string> levelNames(const J::LodHolder& holder) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < holder.lodCount(); ++i) names.push_back(static_cast<const char*>(holder.lod(i).name()));
    return names;
  }

  J::Database database_;
};

TEST_F(LodTest, AMissingLevelIsAnErrorAndNothingIsMadeForTheGroup) {
  const std::vector<std::string> lines = exportLevel(
      {NodeSpec("tree"), NodeSpec("mesh_lod1_hi", 0, Shape::Box), NodeSpec("mesh_lod3_lo", 0, Shape::Box)});
  // Levels 1 and 3 are given, so the gap is at 2. The error does not fail the export as a whole,
  // whose result is still expected to be 1.
  EXPECT_EQ(matching(lines, "lod group"),
            std::vector<std::string>{"error|exporter|For lod group node 'tree', detail level 2 is missing"});
  EXPECT_FALSE(J::Group::find("tree").valid());
  EXPECT_FALSE(J::LodHolder::find("meshLOD_tree").valid());
  // Even level 1, which was there, gets no mesh.
  EXPECT_FALSE(J::Mesh::find("mesh_lod1_tree").valid());
}

TEST_F(LodTest, ChildrenThatAreNoDetailNodesAreSkippedAndOneLevelMakesAHolderAfterTheWarning) {
  // The three refused names differ in kind: mesh_lod0_x has the digit 0, mesh_lod1 has nothing
  // after its digit, and Bush does not follow the pattern at all. Only mesh_lod1_hi counts as a
  // level.
  const std::vector<std::string> lines =
      exportLevel({NodeSpec("tree", -1, Shape::None, "lodinfo= 20 0.5"), NodeSpec("mesh_lod0_x", 0, Shape::Box),
                   NodeSpec("mesh_lod1_hi", 0, Shape::Box), NodeSpec("mesh_lod1", 0, Shape::Box), NodeSpec("Bush", 0)});
  const std::string skipped = "warning|exporter|Not exporting node '%' under lod group node 'tree' - it is not a lod "
                              "detail node";
  std::vector<std::string> expected;
  for (const char* child : {"mesh_lod0_x", "mesh_lod1", "Bush"}) {
    std::string line = skipped;
    // The message is copied anew for each child, so the % is still there to be replaced.
    expected.push_back(line.replace(line.find('%'), 1, child));
  }
  expected.push_back("warning|exporter|LodHolder 'tree' has only 1 levels. Expect 2 or more");
  // The last expected line is the one about the holder, so it is left out here and compared by
  // itself below.
  EXPECT_EQ(matching(lines, "warning|exporter|Not exporting node"), std::vector<std::string>(expected.begin(), expected.end() - 1));
  EXPECT_EQ(matching(lines, "LodHolder"), std::vector<std::string>{expected.back()});
  const J::LodHolder holder = J::LodHolder::find("meshLOD_tree");
  ASSERT_TRUE(holder.valid());
  EXPECT_EQ(levelNames(holder), std::vector<std::string>{"mesh_lod1_tree"});
  // Both values come from the group's text "lodinfo= 20 0.5": first the range, then the transition
  // time.
  EXPECT_FLOAT_EQ(holder.lodRange(), 20.0f);
  EXPECT_FLOAT_EQ(holder.lodTransitionTime(), 0.5f);
  const J::Instance instance = J::Instance::find("meshLOD_tree");
  ASSERT_TRUE(instance.valid());
  EXPECT_EQ(instance.geom(), holder);
  EXPECT_FALSE(J::Group::find("Bush").valid()) << "the group's children are not walked";
}

TEST_F(LodTest, TwoInstancesOfAGroupWhoseLevelsAreSharedShareOneHolder) {
  const std::vector<std::string> lines = exportLevel({
      NodeSpec("treeA").at(0, 0, 0),
      NodeSpec("mesh_lod1_a", 0, Shape::Box),
      NodeSpec("mesh_lod2_a", 0, Shape::NineVertexBox),
      NodeSpec("treeB").at(10, 0, 0),
      NodeSpec("mesh_lod1_b", 3).sharing(1),
      NodeSpec("mesh_lod2_b", 3).sharing(2),
  });
  // The holder is named after the first group walked, and treeB gets neither a holder nor level
  // meshes of its own.
  const J::LodHolder holder = J::LodHolder::find("meshLOD_treeA");
  ASSERT_TRUE(holder.valid());
  EXPECT_EQ(levelNames(holder), (std::vector<std::string>{"mesh_lod1_treeA", "mesh_lod2_treeA"}));
  EXPECT_FALSE(J::LodHolder::find("meshLOD_treeB").valid());
  EXPECT_FALSE(J::Mesh::find("mesh_lod1_treeB").valid());
  for (const char* group : {"treeA", "treeB"}) {
    SCOPED_TRACE(group);
    const J::Instance instance = J::Instance::find((std::string("meshLOD_") + group).c_str());
    // Each group still has an instance under its own name; what they share is the geometry.
    ASSERT_TRUE(instance.valid());
    EXPECT_EQ(instance.geom(), holder);
    EXPECT_EQ(instance.group(), J::Group::find(group));
  }
  // Level 2 is the nine-vertex box, which has more triangles than the plain box of level 1. The
  // warning comes once, as the holder is made once for both groups.
  EXPECT_EQ(matching(lines, "LodHolder"),
            std::vector<std::string>{"warning|exporter|LodHolder 'treeA' mesh 'mesh_lod2_treeA' has more triangles  "
                                     "than previous levels."});
}

TEST_F(LodTest, ADetailNodesEngineNameCountsFromItsDigitPlusOne) {
  MaxHost::Scene& scene = open({NodeSpec("ZONE_A"), NodeSpec("tree", 0), NodeSpec("mesh_lod1_hi", 1, Shape::Box),
                                NodeSpec("mesh_lod1", 1, Shape::Box)});
  // The path goes from the root to the zone and then to the group.
  INode* tree = scene.GetRootNode()->GetChildNode(0)->GetChildNode(0);
  JExport exporter;
  // The cache is emptied before these direct lookups and again after them, so that nothing
  // remembered in one stage is carried into the next.
  clearKindCache();
  // Asked directly, the name counts one up from the digit: lod1 gives mesh_lod2_tree. The export
  // below names the level's mesh with the digit itself, mesh_lod1_tree, so the two must not be
  // taken for each other.
  EXPECT_EQ(std::string(exporter.engineName(tree->GetChildNode(0))), "mesh_lod2_tree");
  // Without a part after the digit this is no detail node, and it keeps its name.
  EXPECT_EQ(std::string(exporter.engineName(tree->GetChildNode(1))), "mesh_lod1");
  clearKindCache();
  exportScene();
  database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
  EXPECT_TRUE(J::Mesh::find("mesh_lod1_tree").valid()) << "the level mesh is named after its level";
  EXPECT_FALSE(J::Mesh::find("mesh_lod2_tree").valid());
}

TEST_F(LodTest, LevelsWhoseBoxesMissOrSitOffTheOriginAreWarnedAbout) {
  const std::vector<std::string> lines = exportLevel({
      NodeSpec("far"),
      NodeSpec("mesh_lod1_x", 0, Shape::Box).at(5, 0, 0),
      NodeSpec("mesh_lod2_x", 0, Shape::Box),
      NodeSpec("near", -1, Shape::None, "lodinfo= 5 0"),
      NodeSpec("mesh_lod1_y", 3, Shape::Box).at(0.6, 0, 0),
      NodeSpec("mesh_lod2_y", 3, Shape::Box).at(0.4, 0, 0),
  });
  // For "near" the range is 5, so 10% of it is 0.5: the box at 0.6 is warned about and the one at
  // 0.4 is not. For "far" the box at 5 misses the origin and gets that warning alone, while its
  // level 2 sits on the origin and gets none.
  EXPECT_EQ(matching(lines, "geom box"),
            (std::vector<std::string>{
                "warning|exporter|LodHolder 'meshLOD_far' geom 'mesh_lod1_far': geom box doesn't contain the origin "
                "- level of detail may depend on the viewing direction.",
                "warning|exporter|LodHolder 'meshLOD_near' geom 'mesh_lod1_near': geom box center is off-center by "
                "more than 10% of the LOD range -  level of detail may depend on the viewing direction.",
            }));
}

}  // namespace
