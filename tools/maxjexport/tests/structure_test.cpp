// The spatial structure of an exported level, read back through the engine and the data shell: start
// positions and markers, trigger volumes and collide boxes from box meshes, portals and their pairing, zone
// environments and default collide boxes.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "jkit_testing/program_location.h"
#include "jserver/database.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "jserver/portal.h"
#include "jserver/region.h"
#include "jserver/zone.h"
#include "walk_testing.h"

namespace {

using WalkTesting::NodeSpec;
using WalkTesting::Shape;

// Each test starts from the same small scene of three zones, exported afresh to out.j by SetUp,
// and then checks what the database and the log hold. SetUp keeps the result and the log lines in
// run_; most tests reopen out.j through output() and look for exact messages with logged(). Two
// tests go another way: one builds boxes.j by hand and calls the exporter's box gathering
// directly, the other reads out.j through the data shell program.
class StructureTest : public WalkTesting::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    // The second field is the index of the parent within this same list, with -1 for a node
    // without one, so TG_crate with 9 lies under Shelf. A row inserted in the middle shifts the
    // later indices, and the parent numbers must follow.
    open({
        {"ZONE_hall", -1, Shape::None, "fogColor = 255,0,0\nsceneAmbient = 255,255,255\nfarClip = far"},  // 0
        {"Camera01", 0, Shape::Camera},                                                                   // 1
        {"Omni01", 0, Shape::PointLight},                                                                 // 2
        {"sp_north", 0},                                                                                  // 3
        NodeSpec("TG_door", 0, Shape::Box).at(5, 0, 0),                                                   // 4
        {"TG_bad", 0, Shape::NineVertexBox},                                                              // 5
        {"COLLIDEBOX_wall", 0, Shape::Box, "intersectable = no"},                                              // 6
        {"PORTAL_hall_kitchen", 0, Shape::Square},                                                        // 7
        {"PORTAL_hall_garden", 0, Shape::Square},                                                         // 8
        {"Shelf", 0, Shape::None, "defbbox = 1 0"},                                                       // 9
        NodeSpec("TG_crate", 9, Shape::Box, "visible = yes").at(2, 0, 0),                                 // 10
        {"Empty", 0, Shape::None, "defbbox = 1"},                                                         // 11
        {"NoBox", 0, Shape::None, "defbbox = no"},                                                        // 12
        {"Commas", 0, Shape::None, "defbbox = ,,"},                                                       // 13
        {"ZONE_kitchen"},                                                                                 // 14
        {"PORTAL_kitchen_hall", 14, Shape::Square},                                                       // 15
        {"ZONE_cellar"},                                                                                  // 16
        {"PORTAL_cellar_attic", 16, Shape::Square},                                                       // 17
    });
    run_ = exportScene();
  }

  // Compares whole lines, so class, category and text must all match. A check that a line is
  // absent therefore also passes when its wording has changed; keep such lines in step with the
  // exporter's messages.
  bool logged(const std::string& line) const {
    for (const std::string& each : run_.log) {
      if (each == line) return true;
    }
    return false;
  }
  J::Database output() { return J::Database::open(file("out.j").c_str(), J::Database::kRead); }

  WalkTesting::Export run_;
};

void expectBox(const Maths::Box3f& box, const Maths::Box3f& expected, const char* what) {
  EXPECT_TRUE(box.equal(expected, 1e-4f)) << what << ": (" << box.min.x << ", " << box.min.y << ", " << box.min.z
                                          << ") to (" << box.max.x << ", " << box.max.y << ", " << box.max.z << ")";
}

TEST_F(StructureTest, MarkersAndBoxesBecomeRegions) {
  // The export succeeds as a whole although TG_bad and PORTAL_hall_garden are refused with errors:
  // a node that can't be converted doesn't stop the rest.
  ASSERT_EQ(run_.result, 1);
  const J::Database database = output();
  // The node is called sp_north in the scene; the short prefix is written out as startpos_, and
  // the group and its region share that name.
  const J::Group start = J::Group::find("startpos_north", database);
  ASSERT_TRUE(start.valid());
  const J::Region marker = J::Region::find("startpos_north", database);
  ASSERT_TRUE(marker.valid());
  expectBox(marker.box(), Maths::Box3f(0, 0, 0, 0, 0, 0), "a marker is an empty region");
  ASSERT_EQ(start.instances().size(), 1u);
  EXPECT_TRUE(J::Instance::cast(start.instances().at(0)).geom() == marker);

  const J::Region door = J::Region::find("TG_door", database);
  ASSERT_TRUE(door.valid());
  // The node stands at (5, 0, 0), yet the box stays -1 to 1. Had the position been baked into the
  // region, x would run from 4 to 6.
  expectBox(door.box(), Maths::Box3f(-1, -1, -1, 1, 1, 1), "the box in the node's frame");
  EXPECT_FALSE(door.collider());
  EXPECT_TRUE(logged("error|exporter|Can't convert box node 'TG_bad' - not 8 vertices"));
  // A refused box leaves neither its region nor an empty group behind.
  EXPECT_FALSE(J::Region::find("TG_bad", database).valid());
  EXPECT_FALSE(J::Group::find("TG_bad", database).valid());

  const J::Region wall = J::Region::find("COLLIDEBOX_wall", database);
  ASSERT_TRUE(wall.valid());
  EXPECT_FALSE(wall.visible());
  EXPECT_FALSE(wall.intersectable()) << "the node's own property wins over the collide box's default";
  EXPECT_TRUE(wall.collider());
  EXPECT_TRUE(wall.collidee());
}

TEST_F(StructureTest, PortalsPairAcrossZonesAndALoneOneIsReported) {
  const J::Database database = output();
  // A portal is stored under the name of the zone it leads out of, so PORTAL_hall_kitchen is found
  // as "hall" and its counterpart PORTAL_kitchen_hall as "kitchen".
  const J::PortalInstance hall = J::PortalInstance::find("hall", database);
  const J::PortalInstance kitchen = J::PortalInstance::find("kitchen", database);
  ASSERT_TRUE(hall.valid());
  ASSERT_TRUE(kitchen.valid());
  EXPECT_TRUE(hall.neighbour() == kitchen);
  EXPECT_TRUE(kitchen.neighbour() == hall);
  EXPECT_EQ(J::Portal::find("hall", database).vertexCount(), 4u);
  // Both portals of the hall would claim the name "hall". The one listed first in the scene keeps
  // it, and the second is reported and dropped together with its group.
  EXPECT_TRUE(logged("error|exporter|Portal 'PORTAL_hall_garden': zone 'hall' already has a portal from node "
                     "'PORTAL_hall_kitchen'"));
  EXPECT_FALSE(J::Group::find("PORTAL_hall_garden", database).valid());
  const J::PortalInstance cellar = J::PortalInstance::find("cellar", database);
  ASSERT_TRUE(cellar.valid());
  // The scene has no attic zone, but the neighbour's name is kept in the database even when there
  // is nothing for it to point to.
  EXPECT_EQ(std::string(cellar.neighbourName()), "attic");
  EXPECT_TRUE(logged("warning|exporter|Portal 'PORTAL_cellar_attic' does not have a symmetrical portal "
                     "Portal_'attic_cellar' in scene."));
  EXPECT_TRUE(logged("warning|exporter|Portal 'cellar' has no neighbour"));
  EXPECT_FALSE(logged("warning|exporter|Portal 'hall' has no neighbour"));
}

TEST_F(StructureTest, ZonePropertiesGiveTheEnvironment) {
  const J::Database database = output();
  const J::Environment environment = J::Zone::find("ZONE_hall", database).environment();
  ASSERT_TRUE(environment.valid());
  EXPECT_EQ(environment.fogColor().red(), 255u);
  EXPECT_EQ(environment.fogColor().green(), 0u);
  // The ambient colour keeps the numbers of the property text: 255 comes back as 255.0, not scaled
  // down to 1.
  const Maths::Vec3<float> ambient = environment.sceneAmbient();
  EXPECT_EQ(ambient.x, 255.0f);
  EXPECT_EQ(ambient.z, 255.0f);
  // "far" is not a number. Only this property is lost; the fog and ambient colours of the same
  // zone were still converted, as the checks above show.
  EXPECT_TRUE(logged("error|exporter|Zone 'ZONE_hall': failed to convert 'farClip/fogEnd' user property"));
  // ZONE_kitchen carries no properties, and such a zone gets no environment at all, not one filled
  // with defaults.
  EXPECT_FALSE(J::Zone::find("ZONE_kitchen", database).environment().valid());
}

TEST_F(StructureTest, DefaultBoxesFollowTheirProperty) {
  const J::Database database = output();
  const J::Region shelf = J::Region::find("Shelf_collidebox", database);
  ASSERT_TRUE(shelf.valid());
  // The property "1 0" is read by position: 1 asks for the box, 0 turns intersectable off. The
  // three flags left out, collidee, collider and boundsEvent, stay on.
  EXPECT_FALSE(shelf.intersectable());
  EXPECT_TRUE(shelf.collidee());
  EXPECT_TRUE(shelf.collider());
  EXPECT_TRUE(shelf.boundsEvent());
  // TG_crate lies below Shelf and asks for visible = yes, but it becomes a region, so it adds
  // nothing to the box.
  expectBox(shelf.box(), Maths::Box3f(0, 0, 0, 0, 0, 0), "regions are never visible, so nothing is around");
  const J::Region empty = J::Region::find("Empty_collidebox", database);
  ASSERT_TRUE(empty.valid());
  expectBox(empty.box(), Maths::Box3f(0, 0, 0, 0, 0, 0), "nothing visible below");
  EXPECT_FALSE(J::Region::find("NoBox_collidebox", database).valid());
  // ",," holds separators but no value, so not even the first field can be read. The node gets a
  // warning and no box, unlike NoBox, which turns the box off with a plain "no".
  EXPECT_FALSE(J::Region::find("Commas_collidebox", database).valid());
  EXPECT_TRUE(logged("warning|exporter|Incorrect defbbox config for node 'Commas' - expect defbbox <use> "
                     "(<intersectable> <collidee> <collider> <boundsEvent>"));
}

TEST_F(StructureTest, ADefaultBoxHoldsTheVisibleInstancesBelowTheGroup) {
  const J::Database database = J::Database::open(file("boxes.j").c_str(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  J::Group top = J::Group::create("Top", database);
  J::Group child = J::Group::create("Child", top, database);
  // Only the child is moved, so a box gathered without applying the child's position would come
  // out as -1 to 1 in x.
  child.setPosition(Maths::Vec3<float>(2, 0, 0));
  const J::Region unit = J::Region::create("Unit", Maths::Box3f(-1, -1, -1, 1, 1, 1), database);
  const J::Region huge = J::Region::create("Huge", Maths::Box3f(-50, -50, -50, 50, 50, 50), database);
  const J::Region point = J::Region::create("Point", Maths::Box3f(9, 9, 9, 9, 9, 9), database);
  // Three instances, of which one may count. Unit moved by 2 spans 1 to 3 in x; Huge is hidden and
  // would stretch that to -48 to 52; Point is visible but has no extent, and would pull the upper
  // corner out to 9.
  J::Instance::create("Seen", unit, child, database).setVisible(true);
  J::Instance::create("Hidden", huge, child, database).setVisible(false);
  J::Instance::create("Dot", point, top, database).setVisible(true);
  JExport exporter;
  Maths::Box3f box;
  exporter.addVisibleInstanceBoxes(top, top, box);
  // The lower x is 1, not 0, which also shows that the default-constructed box adds no point at
  // the origin to the result.
  expectBox(box, Maths::Box3f(1, -1, -1, 3, 1, 1), "the visible instance in the child's place");
}

TEST_F(StructureTest, TheDataShellListsTheZonesAndThePortals) {
  // The shell is started inside the export folder, so the bare name out.j reaches the file that
  // SetUp wrote.
  const ExportTesting::ProgramRun zones = ExportTesting::runProgram({JDS_PROGRAM, "r", "out.j", "-c", "list zone"},
                                                                    folder_.path());
  EXPECT_EQ(zones.status, 0) << zones.err;
  for (const char* zone : {"ZONE_hall", "ZONE_kitchen", "ZONE_cellar"}) {
    EXPECT_NE(zones.out.find(zone), std::string::npos) << zones.out;
  }
  const ExportTesting::ProgramRun portals =
      ExportTesting::runProgram({JDS_PROGRAM, "r", "out.j", "-c", "show portals"}, folder_.path());
  EXPECT_EQ(portals.status, 0) << portals.err;
  EXPECT_NE(portals.out.find("hall"), std::string::npos) << portals.out;
  EXPECT_NE(portals.out.find("kitchen"), std::string::npos) << portals.out;
  // The two lines are matched as one piece, which fixes their order as well: hall comes directly
  // before kitchen.
  EXPECT_NE(portals.out.find("hall connected to kitchen\nkitchen connected to hall\n"), std::string::npos)
      << portals.out;
  // The unpaired portal is still listed, worded by the neighbour name it stores.
  EXPECT_NE(portals.out.find("cellar looking to connect to attic"), std::string::npos) << portals.out;
}

}  // namespace
