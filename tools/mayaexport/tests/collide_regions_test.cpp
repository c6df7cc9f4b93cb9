// Collide regions from collide-box meshes, the default collide boxes of hearts, and the geometry settings of
// a heart's parameter file: its "exportinfo" blocks and "defbbox", applied to instances, geoms and levels.
#include <gtest/gtest.h>

#include "heart_scene.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/region.h"

namespace {

using MayaExportTesting::HeartTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::node;
using MayaExportTesting::polygons;
using MayaExportTesting::quad;
using MayaExportTesting::setPlug;

// Compares exactly, component by component, so that a failure names the one that is off. A zero
// that was negated still passes, since -0 equals 0.
void expectBox(const Maths::Box3f& box, const Maths::Box3f& expected) {
  EXPECT_EQ(box.min.x, expected.min.x);
  EXPECT_EQ(box.min.y, expected.min.y);
  EXPECT_EQ(box.min.z, expected.min.z);
  EXPECT_EQ(box.max.x, expected.max.x);
  EXPECT_EQ(box.max.y, expected.max.y);
  EXPECT_EQ(box.max.z, expected.max.z);
}

// A collide region is never drawn but takes part in intersection and in collision from both sides.
// The instance must place this very region and sit in the named group. A failed ASSERT leaves only
// this helper, so the calling test goes on.
void expectCollider(const char* region, const char* instance, const char* group) {
  SCOPED_TRACE(region);
  const J::Region geom = J::Region::find(region);
  ASSERT_TRUE(geom.valid());
  EXPECT_FALSE(geom.visible());
  EXPECT_TRUE(geom.intersectable());
  EXPECT_TRUE(geom.collider());
  EXPECT_TRUE(geom.collidee());
  const J::Instance placed = J::Instance::find(instance);
  ASSERT_TRUE(placed.valid());
  EXPECT_EQ(J::Region::cast(placed.geom()), geom);
  EXPECT_STREQ(placed.group().name(), group);
}

TEST_F(HeartTest, CollideBoxMeshesOfAFileBecomeRegionsWithTheBoxOfTheirPoints) {
  open({node("collidebox_wall"), node("collidebox7"), node("plain")});
  const std::vector<std::string> said = exportHearts();
  expectCollider("collidebox_wall", "collidebox_wallShape", "collidebox_wall");
  // The instance has the shape's name, in which a trailing number moves behind "Shape":
  // "collidebox7" gives "collideboxShape7", while "collidebox_wall" simply gets the ending.
  expectCollider("collidebox7", "collideboxShape7", "collidebox7");
  // The file's triangle (0,0,0), (1,0,0), (0,1,0), its z negated by the conversion.
  expectBox(J::Region::find("collidebox7").box(), Maths::Box3f(0, 0, 0, 1, 1, 0));
  // Without the "collidebox" prefix a mesh stays a mesh.
  EXPECT_FALSE(J::Region::find("plain").valid());
  EXPECT_EQ(linesWith(said, "info|exporter|Creating collide region Instance 'collideboxShape7'"), 1u);
  size_t regions = 0;
  for (const JBuilder::ExportedInstance& exported : builder_.exportedInstances) {
    // The cast is valid only for a region, so this adds 1 for each region and 0 for the plain
    // mesh.
    regions += J::Region::cast(exported.geom).valid();
  }
  EXPECT_EQ(regions, 2u);
}

TEST_F(HeartTest, ACollideBoxInCentimetresIsScaledAndAMeshWithoutSetsGivesTheZeroBox) {
  // One slanted quad, not a closed cube; its corners still reach both ends of every axis, which is
  // all that a box needs.
  const auto cube = polygons({{-0.005, -0.005, -0.005}, {0.005, -0.005, -0.005}, {0.005, 0.005, 0.005},
                              {-0.005, 0.005, 0.005}},
                             {{0, 1, 2, 3}});
  const MObject shape = meshIn("collidebox_big", material("paint"), cube);
  // The scale goes on the transform above the shape. In centimetres 0.005 m is 0.5, and doubled it
  // is 1, hence the box from -1 to 1.
  for (const char* axis : {"scaleX", "scaleY", "scaleZ"}) setPlug(MFnDagNode(shape).parent(0), axis, 2.0);
  // Made with mesh() and not meshIn(), so the shape is in no shading set. The region is still
  // made, with a zero box and a warning.
  mesh("collidebox_bareShape", transform("collidebox_bare"), quad());
  builder_.distanceUnit = MDistance::kCentimeters;
  const std::vector<std::string> said = exportHearts();
  expectBox(J::Region::find("collidebox_big").box(), Maths::Box3f(-1, -1, -1, 1, 1, 1));
  expectCollider("collidebox_bare", "collidebox_bareShape", "collidebox_bare");
  expectBox(J::Region::find("collidebox_bare").box(), Maths::Box3f(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(linesWith(said, "warning|exporter|No sets for Mesh 'collidebox_bareShape'. CollideBox will be zero size."),
            1u);
}

TEST_F(HeartTest, AHeartGetsADefaultBoxAroundItsVisibleInstancesUnlessItHasNone) {
  // The pebble lies under the rockheart and counts towards its box. The emptyheart has nothing to
  // enclose, so its box would be zero and no region is made.
  open({node("rockheart"), node("pebble", 0), node("emptyheart", -1, false)});
  const std::vector<std::string> said = exportHearts();
  expectCollider("rockheart_collidebox", "rockheart_collidebox", "rockheart");
  // The heart's triangle and the pebble's, one frame.
  expectBox(J::Region::find("rockheart_collidebox").box(), Maths::Box3f(0, 0, 0, 1, 1, 0));
  EXPECT_EQ(linesWith(said, "info|exporter|Exporting default Collision box 'rockheart_collidebox' for heart "
                            "'rockheart'"),
            1u);
  EXPECT_FALSE(J::Region::find("emptyheart_collidebox").valid());
  EXPECT_EQ(linesWith(said, "warning|exporter|\tIgnoring zero collide box region for heart 'emptyheart'"), 1u);
  // Collide boxes modelled in the scene are listed among the exported instances; the default ones
  // are not.
  for (const JBuilder::ExportedInstance& exported : builder_.exportedInstances) {
    EXPECT_NE(exported.geom, J::Region::find("rockheart_collidebox")) << "the default box is no exported instance";
  }
}

TEST_F(HeartTest, ExportInfoBlocksAreReadAsTheParameterFileGivesThem) {
  // The mask holds the flags that a block names and the value those set to yes: visible 0x2,
  // intersectable 0x4, collider 0x8, collidee 0x10, lightable 0x20. So "lightable: yes" with
  // "intersectable=no" gives mask 0x24 and value 0x20. A comment line does not end a block, but an
  // empty line or an unknown value does, and the keys after it are lost. The first block of a name
  // wins, and one without flags leaves no entry.
  struct Case {
    const char* name;
    const char* text;
    std::map<std::string, std::pair<uint32_t, uint32_t>> infos;  // object: mask, value
    bool defaultBoxes;
  } cases[] = {
      {"no flag keys", "exportinfo wall\nlodinfo x 1 2\n", {}, true},
      {"a following block", "exportinfo a\nvisible no\nexportinfo b\ncollider yes\n",
       {{"a", {0x2, 0}}, {"b", {0x8, 0x8}}}, true},
      {"maybe ends the block", "exportinfo a\nvisible maybe\nlightable yes\n", {}, true},
      {"a comment inside", "exportinfo a\n  # a note\nlightable: yes\nintersectable=no\n",
       {{"a", {0x24, 0x20}}}, true},
      {"an empty line", "exportinfo a\ncollidee yes\n\nvisible no\n", {{"a", {0x10, 0x10}}}, true},
      {"a name given twice", "exportinfo a\nvisible yes\nexportinfo a\nvisible no\ncollider yes\n",
       {{"a", {0x2, 0x2}}}, true},
      {"defbbox false", "defbbox false\n", {}, false},
      {"defbbox 0 then yes", "defbbox 0\ndefbbox yes\n", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeParameters("settings", c.text);
    // A new builder for each case, since the infos and the default box switch would otherwise
    // carry over.
    JBuilder builder;
    builder.setMayaFile(path("scene.mb").c_str());
    builder.readGeometrySettings("settings.txt");
    std::map<std::string, std::pair<uint32_t, uint32_t>> read;
    // Flattened to pairs so that the whole map can be compared at once, which also catches entries
    // that should not be there.
    for (const auto& [name, info] : builder.exportInfos) read[name] = {info.mask, info.value};
    EXPECT_EQ(read, c.infos);
    EXPECT_EQ(builder.buildDefaultCollideBoxes, c.defaultBoxes);
  }
  const MayaExportTesting::AllLines lines;
  JBuilder builder;
  builder.setMayaFile(path("scene.mb").c_str());
  // Once off, the default boxes stay off: the later "yes" changes nothing, and both lines are
  // logged as 'false'.
  writeParameters("settings", "defbbox false\ndefbbox yes\n");
  builder.readGeometrySettings("settings.txt");
  EXPECT_EQ(linesWith(lines.exporter(), "info|exporter|\tBuild default Collision box is set to 'false'"), 2u);
  // A missing file is only a warning.
  builder.readGeometrySettings("none.txt");
  EXPECT_EQ(linesWith(lines.exporter(), "warning|exporter|Could not open 'none.txt' for reading geometry settings"),
            1u);
}

TEST_F(HeartTest, ExportFlagsReachTheInstancesTheirGeomsAndTheLevelsOfAHolder) {
  const MObject paint = material("paint");
  // meshIn() returns the shape, while the children below need the transform above it as their
  // parent.
  const MObject heart = MFnDagNode(meshIn("treeheart", paint, quad())).parent(0);
  // The two "_lod" meshes are joined under one holder, "treemeshLOD", and the parameter file has
  // to use that name, not the names of the single meshes.
  meshIn("treemesh_lod1", paint, quad(), heart);
  meshIn("treemesh_lod2", paint, quad(), heart);
  meshIn("bush", paint, quad(), heart);
  builder_.setMayaFile(path("scene.mb").c_str());
  writeParameters("treeheart", "defbbox 0\n"
                               "exportinfo treemeshLOD\nvisible no\ncollider yes\n"
                               "exportinfo treeheart\nlightable no\nintersectable yes\n");
  exportHearts();
  const J::LodHolder holder = J::LodHolder::find("treemeshLOD");
  ASSERT_TRUE(holder.valid());
  ASSERT_EQ(holder.lodCount(), 2u);
  // The block names the holder only, yet each level must get the same flags.
  for (const J::Geom& geom : {J::Geom(holder), holder.lod(0), holder.lod(1)}) {
    EXPECT_FALSE(geom.visible()) << geom.name();
    EXPECT_TRUE(geom.collider()) << geom.name();
  }
  const J::Instance instance = J::Instance::find("treemeshLOD");
  EXPECT_FALSE(instance.visible());
  EXPECT_TRUE(instance.collider());
  // The block "treeheart" matches the heart's own mesh and also reaches its instance, which has
  // the shape's name.
  const J::Mesh mesh = J::Mesh::find("treeheart");
  EXPECT_FALSE(mesh.lightable());
  EXPECT_TRUE(mesh.intersectable());
  EXPECT_FALSE(J::Instance::find("treeheartShape").lightable());
  // No block names the bush, so it keeps the default flags; settings of the heart do not spread to
  // its children.
  EXPECT_TRUE(J::Mesh::find("bush").visible());
  EXPECT_TRUE(J::Mesh::find("bush").lightable());
  EXPECT_FALSE(J::Region::find("treeheart_collidebox").valid()) << "defbbox 0";
}

}  // namespace
