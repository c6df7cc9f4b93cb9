// The scene check before anything is written: names against kinds, unique names, the zone a portal, start
// position or effect must lie under, portal name forms and symmetry, orthographic cameras, heart name
// lengths, and the order of the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jexport.h"
#include "maxsdk/lights_cameras.h"
#include "maxsdk/scene.h"
#include "props_testing.h"
#include "walk/node_kinds.h"

namespace {

// Builds small scenes node by node, runs the exporter's scene check or a single node's validator
// on them, and reads back the messages. add() and zone() hang dummy nodes into scene_, validate()
// passes its root to exporter_, and texts() and has() look at what messages_ has collected.
// Messages pile up over the life of a test, so one that validates twice must clear them in
// between.
class ValidationTest : public ::testing::Test {
 protected:
  // The kind cache lives outside the fixture and would carry over into the next test. It is
  // cleared here while the nodes still exist, since scene_ is destroyed only after this body has
  // run.
  ~ValidationTest() override { clearKindCache(); }

  // Returns the new node so that calls can be nested: add(add(a, "sp_x"), "START_POS_x") makes a
  // parent and its child in one line.
  MaxHost::SceneNode& add(MaxHost::SceneNode& parent, const std::string& name) {
    MaxHost::SceneNode& node = parent.addChild(name);
    node.setObject(MaxHost::makeDummy());
    return node;
  }
  MaxHost::SceneNode& zone(const std::string& name = "ZONE_A") { return add(scene_.root(), name); }
  bool validate() { return exporter_.validateScene(scene_.GetRootNode()); }
  // The messages without their class and category.
  std::vector<std::string> texts() const {
    std::vector<std::string> lines;
    // The inner find gives the first bar, the outer one the second, and the text starts right
    // after it. In "error|exporter|Portal" the bars are at 5 and 14, so the text begins at 15.
    for (const std::string& each : messages_.lines()) lines.push_back(each.substr(each.find('|', each.find('|') + 1) + 1));
    return lines;
  }
  bool has(const std::string& line) const {
    for (const std::string& each : texts()) {
      if (each == line) return true;
    }
    return false;
  }

  MaxHost::Scene scene_;
  JExport exporter_;
  PropsTesting::Messages messages_;
};

TEST_F(ValidationTest, ASceneWithoutAZoneFailsAndOneWithoutCamerasAndLightsPassesWithTwoWarnings) {
  add(scene_.root(), "Box01");
  EXPECT_FALSE(validate());
  EXPECT_TRUE(has("No valid zones found in scene."));
  messages_.clear();
  scene_.root().addChild("ZONE_B").setObject(MaxHost::makeDummy());
  // The return value is true despite the messages below: missing cameras, missing lights and a
  // childless zone are reported but don't fail the scene.
  EXPECT_TRUE(validate());
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "No valid cameras found in scene.",
                         "No valid lights found in scene.",
                         "Zone 'ZONE_B' has no children.",
                     }));
}

TEST_F(ValidationTest, ChildrenAreReportedBeforeTheirParentsAndNamesAreUniqueAcrossKinds) {
  MaxHost::SceneNode& a = zone();
  add(a, "Thing");
  MaxHost::SceneNode& lamp = a.addChild("Thing");
  lamp.setObject(std::make_unique<LightObject>(OMNI_LIGHT_CLASS_ID, LightState()));
  // Both names turn into startpos_x. The child is visited first and takes the name, so the parent
  // sp_x is the one reported as the duplicate.
  add(add(a, "sp_x"), "START_POS_x");
  EXPECT_FALSE(validate());
  // The whole list is compared, so order counts. No message about lights appears, because the
  // second Thing is a light and is counted even though its name is taken.
  EXPECT_EQ(texts(), (std::vector<std::string>{
                                   "Non-unique name 'Thing'(max='Thing', J='Thing') found.",
                                   "Non-unique name 'sp_x'(max='sp_x', J='startpos_x') found.",
                                   "No valid cameras found in scene.",
                                   "Zone 'ZONE_A' has no portals as direct children.",
                               }));
}

TEST_F(ValidationTest, StartPositionsEffectsAndPortalsNeedAZoneAboveThem) {
  MaxHost::SceneNode& a = zone();
  add(add(a, "Shelf"), "FX_smoke");
  add(a, "sp_door");
  MaxHost::SceneNode& loose = add(scene_.root(), "Loose");
  add(loose, "FX_steam");
  add(loose, "START_POS_gate");
  add(loose, "PORTAL_x_y");
  EXPECT_FALSE(validate());
  EXPECT_TRUE(has("Node 'FX_steam' doesn't have Zone as a parent."));
  // This message gives the converted name, startpos_gate, while the scene node is called
  // START_POS_gate.
  EXPECT_TRUE(has("Node 'startpos_gate' does not have a Zone as parent."));
  EXPECT_TRUE(has("Portal 'PORTAL_x_y' is not linked under a Zone"));
  // One portal can draw several messages: this one lacks both a zone above it and a counterpart.
  EXPECT_TRUE(has("Portal 'PORTAL_x_y' does not have a symmetrical portal Portal_'y_x' in scene."));
  EXPECT_FALSE(has("Node 'FX_smoke' doesn't have Zone as a parent.")) << "any ancestor counts";
  EXPECT_FALSE(has("Node 'startpos_door' does not have a Zone as parent."));
}

TEST_F(ValidationTest, PortalNamesJoinTwoDifferentZones) {
  struct Case {
    const char* name;
    // After the prefix there must be exactly two parts, neither empty, and they must differ. "a_b"
    // passes; "_b" and "a_" have an empty part, "a_b_c" has three, "hall" has one, and "a_a" joins
    // a zone to itself.
    bool valid;
  } cases[] = {{"PORTAL_hall_kitchen", true}, {"PORTAL_a_b", true},      {"PORTAL__b", false},
               {"PORTAL_a_", false},          {"PORTAL_a_b_c", false},   {"PORTAL_a_a", false},
               {"PORTAL_hall", false}};
  MaxHost::SceneNode& a = zone();
  for (const Case& c : cases) {
    // Starts at a value that is no expected kind, so the check below can pass only if
    // makeValidator has set it.
    int kind = -1;
    const Utils::Ref<Validator> validator = makeValidator(&add(a, c.name), &exporter_, kind);
    EXPECT_EQ(kind, kKindPortal);
    EXPECT_EQ(validator->checkName(), c.valid) << c.name;
  }
  EXPECT_TRUE(has("Invalid J name 'PORTAL_a_a' (max name ='PORTAL_a_a') for portal"));
  int kind = -1;
  // The prefix still makes this node a zone, but the HEART ending makes its name invalid for one.
  const Utils::Ref<Validator> heartZone = makeValidator(&add(scene_.root(), "ZONE_BigHEART"), &exporter_, kind);
  EXPECT_EQ(kind, kKindZone);
  EXPECT_FALSE(heartZone->checkName());
  EXPECT_TRUE(has("Invalid J name 'ZONE_BigHEART' (max name ='ZONE_BigHEART') for zone"));
}

TEST_F(ValidationTest, PortalPairsFileUnderTheirZonesAndAnOrthographicCameraIsNotCounted) {
  MaxHost::SceneNode& hall = zone("ZONE_hall");
  add(hall, "PORTAL_hall_kitchen");
  add(hall, "PORTAL_hall_garden");
  MaxHost::SceneNode& kitchen = zone("ZONE_kitchen");
  add(kitchen, "PORTAL_kitchen_hall");
  CameraState ortho;
  ortho.isOrtho = TRUE;
  hall.addChild("Top").setObject(std::make_unique<CameraObject>(ortho));
  // Neither a portal without a counterpart nor an orthographic camera fails the scene; both only
  // leave a message.
  EXPECT_TRUE(validate());
  // Validators are filed under the name without its kind prefix, so a lookup with the full node
  // name finds nothing.
  EXPECT_TRUE(exporter_.findValidator(kKindPortal, "hall_kitchen"));
  EXPECT_TRUE(exporter_.findValidator(kKindZone, "hall"));
  EXPECT_FALSE(exporter_.findValidator(kKindPortal, "PORTAL_hall_kitchen"));
  EXPECT_TRUE(has("Portal 'PORTAL_hall_garden' does not have a symmetrical portal Portal_'garden_hall' in scene."));
  EXPECT_FALSE(has("Portal 'PORTAL_hall_kitchen' does not have a symmetrical portal Portal_'kitchen_hall' in scene."));
  EXPECT_TRUE(has("Not exporting camera 'Top' as it is orthographic and won't view in J."));
  // The scene does hold a camera, but the skipped one doesn't count, so the scene is reported as
  // having none.
  EXPECT_TRUE(has("No valid cameras found in scene."));
}

TEST_F(ValidationTest, HeartNamesMayHave255Characters) {
  MaxHost::SceneNode& a = zone();
  // HEART adds five characters: 250 + 5 = 255 just fits, 251 + 5 = 256 is one too many. The
  // different fill letters keep the two names apart.
  const std::string fits = std::string(250, 'h') + "HEART", over = std::string(251, 'g') + "HEART";
  add(a, fits);
  add(a, over);
  EXPECT_FALSE(validate());
  EXPECT_TRUE(has("Invalid name for node '" + over + "' (Jname='" + over + "')"));
  EXPECT_FALSE(has("Invalid name for node '" + fits + "' (Jname='" + fits + "')"));
  // The quoted section is cut at 255 characters, so here it loses only the final T.
  EXPECT_TRUE(has("Name is longer than max length of 255 chars. First section of name is '" + over.substr(0, 255) + "'"));
}

}  // namespace
