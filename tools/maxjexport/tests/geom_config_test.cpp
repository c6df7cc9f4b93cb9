// The geometry configuration over a scene file: the configs that node properties push, their inheritance
// and geometry kinds, the switches each engine type takes (read back from the saved database), the
// intersection-mesh and vertex-colour questions, and the warnings for bad settings.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geom_config.h"
#include "jexport.h"
#include "jserver/database.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "props_testing.h"
#include "user_props.h"

namespace {

using PropsTesting::SceneNodeText;

// The engine types under test, so that tables can name them and create() and find() can choose the
// class. The numeric value also goes into the names of the unconfigured geometries, "Plain0" for a
// mesh to "Plain4" for a portal.
enum class Kind { Mesh, Region, IntersectionMesh, Light, Portal };

// The six switches that configs set on geometries, by bit.
const uint32_t kSwitches[] = {kGeomVisible, kGeomLightable, kGeomCollider, kGeomCollidee, kGeomIntersectable,
                              kGeomBoundsEvent};

// Reads one switch by its bit. The default branch stands for kGeomBoundsEvent, so a bit added to
// kSwitches needs a case of its own or it would be read as the bounds event.
bool switchOf(const J::Geom& geom, uint32_t bit) {
  switch (bit) {
    case kGeomVisible:
      return geom.visible();
    case kGeomLightable:
      return geom.lightable();
    case kGeomCollider:
      return geom.collider();
    case kGeomCollidee:
      return geom.collidee();
    case kGeomIntersectable:
      return geom.intersectable();
    default:
      return geom.boundsEvent();
  }
}

// Makes an unconfigured geometry, which therefore has the engine's own switches until
// applyGeomConfig changes them. The default branch stands for portals, so a new Kind needs its own
// case here and in find().
J::Geom create(Kind kind, const char* name, const J::Database& database) {
  switch (kind) {
    case Kind::Mesh:
      return J::Mesh::create(name, database);
    case Kind::Region:
      return J::Region::create(name, Maths::Box3f(), database);
    case Kind::IntersectionMesh:
      return J::IntersectionMesh::create(name, database);
    case Kind::Light:
      return J::Light::create(name, database);
    default:
      return J::Portal::create(name, database);
  }
}

// Counterpart of create() for reading back: the caller passes the kind the geometry was made with,
// and checks the result with valid() before using it.
J::Geom find(Kind kind, const char* name, const J::Database& database) {
  switch (kind) {
    case Kind::Mesh:
      return J::Mesh::find(name, database);
    case Kind::Region:
      return J::Region::find(name, database);
    case Kind::IntersectionMesh:
      return J::IntersectionMesh::find(name, database);
    case Kind::Light:
      return J::Light::find(name, database);
    default:
      return J::Portal::find(name, database);
  }
}

// Gives each test an exporter with fresh managers, a scratch folder, a message recorder and the
// scene. Tests push nodes on the manager and then ask either the manager or the exporter, which
// holds that same manager.
class GeomConfigTest : public ::testing::Test {
 protected:
  // The exporter gets both managers here because the tests call its functions directly, without
  // running an export that would set it up.
  GeomConfigTest() {
    exporter_.userPropMgr = new UserPropMgr;
    exporter_.geomConfigMgr = new GeomConfigMgr;
  }

  GeomConfigMgr& manager() { return *exporter_.geomConfigMgr; }

  // Writes the nodes as the scene file and opens it.
  void open(const std::vector<SceneNodeText>& nodes) {
    // The file has to be written first, because the scene is loaded from this path on the next
    // line.
    PropsTesting::writeGltf(folder_.file("level.gltf"), nodes);
    host_ = std::make_unique<PropsTesting::HostScene>(folder_.file("level.gltf"));
  }

  INode* node(const std::string& name) { return host_->node(name); }

  // Walks the scene as the export does, pushing each node's configs on entering it and popping them on
  // leaving it; `visit` runs for every node between the two.
  void walk(INode* at, const std::function<void(INode*)>& visit) {
    // The order matters: pushing first lets the node's own configs count in `visit`, and popping
    // only after the children lets them inherit. A sibling visited later no longer sees them.
    manager().pushNode(at);
    visit(at);
    for (int i = 0; i < at->NumberOfChildren(); ++i) walk(at->GetChildNode(i), visit);
    manager().popNode(at);
  }

  JExport exporter_;
  PropsTesting::TemporaryFolder folder_;
  PropsTesting::Messages messages_;
  // Declared last, so it is destroyed first, while the folder with its scene file and the exporter
  // still exist.
  std::unique_ptr<PropsTesting::HostScene> host_;
};

// Creates geometries during a walk, saves them, reopens the database and compares all six switches
// of each with an unconfigured geometry of the same kind. The number after a node's text is its
// parent's index. In a setting, the second word says whether children are affected: "no yes" on
// Hider hides HiddenChild, while plain "no" on Parent leaves ParentChild visible.
TEST_F(GeomConfigTest, SwitchesReachTheGeometriesThatTakeThem) {
  // The engine makes meshes with every switch on, regions with only bounds events, intersection meshes
  // intersectable only, lights with none and portals visible and intersectable: every value configured here
  // differs from the engine's own (but for ShownChild's), so that each one is seen to arrive or not.
  open({
      {"Parent", "visible = no"},                                                                     // 0
      {"ParentChild", "", 0},                                                                         // 1
      {"Hider", "visible = no yes"},                                                                  // 2
      {"HiddenChild", "", 2},                                                                         // 3
      {"ShownChild", "visible = yes", 2},                                                             // 4
      {"RegionRule", "boundsEvent: no, yes, region"},                                                 // 5
      {"RuleMesh", "", 5},                                                                            // 6
      {"RuleRegion", "", 5},                                                                          // 7
      {"NoKindWord", "boundsEvent = no no region"},                                                   // 8
      {"NoKindChild", "", 8},                                                                         // 9
      {"Collideable", "collideable = yes"},                                                           // 10
      {"MeshFlags", "visible = no\nlightable = no\ncollider = no\ncollidee = no\nintersectable = no\n"  // 11
                    "boundsEvent = no"},
      {"RegionFlags", "visible = yes\nlightable = yes\ncollider = yes\ncollidee = yes\n"              // 12
                      "intersectable = yes\nboundsEvent = no"},
      {"IMeshFlags", "visible = yes\nlightable = yes\ncollider = yes\ncollidee = yes\n"               // 13
                     "intersectable = no\nboundsEvent = yes"},
      {"LampFlags", "visible = yes\nlightable = yes\ncollider = yes\ncollidee = yes\n"                // 14
                    "intersectable = yes\nboundsEvent = yes"},
      {"DoorFlags", "visible = no\nlightable = yes\ncollider = yes\ncollidee = yes\n"                 // 15
                    "intersectable = no\nboundsEvent = yes"},
  });
  // One geometry to make at a node. Its name is separate from the node's, so that one node can
  // make two kinds. `configured` lists only the switches that must arrive; a switch missing from
  // it is expected to keep the engine's value.
  struct Made {
    const char* name;
    const char* node;
    Kind kind;
    std::map<uint32_t, bool> configured;
  };
  // RuleMesh expects nothing because its parent's rule names regions, while RuleRegion takes it.
  // "no no region" reaches both kinds at its own node, since the kind word counts only when
  // children are affected. RegionFlags leaves out visible and lightable, and IMeshFlags leaves out
  // visible, lightable and intersectable, because those types do not take them. Lamps and doors
  // take none of the six.
  const std::vector<Made> made = {
      {"Parent", "Parent", Kind::Mesh, {{kGeomVisible, false}}},
      {"ParentChild", "ParentChild", Kind::Mesh, {}},
      {"Hider", "Hider", Kind::Mesh, {{kGeomVisible, false}}},
      {"HiddenChild", "HiddenChild", Kind::Mesh, {{kGeomVisible, false}}},
      {"ShownChild", "ShownChild", Kind::Mesh, {{kGeomVisible, true}}},
      {"RuleMesh", "RuleMesh", Kind::Mesh, {}},
      {"RuleRegion", "RuleRegion", Kind::Region, {{kGeomBoundsEvent, false}}},
      {"NoKindWord", "NoKindWord", Kind::Mesh, {{kGeomBoundsEvent, false}}},
      {"NoKindWordRegion", "NoKindWord", Kind::Region, {{kGeomBoundsEvent, false}}},
      {"NoKindChild", "NoKindChild", Kind::Mesh, {}},
      {"Collideable", "Collideable", Kind::Region, {{kGeomCollider, true}, {kGeomCollidee, true}}},
      {"MeshFlags", "MeshFlags", Kind::Mesh,
       {{kGeomVisible, false},
        {kGeomLightable, false},
        {kGeomCollider, false},
        {kGeomCollidee, false},
        {kGeomIntersectable, false},
        {kGeomBoundsEvent, false}}},
      {"RegionFlags", "RegionFlags", Kind::Region,
       {{kGeomCollider, true}, {kGeomCollidee, true}, {kGeomIntersectable, true}, {kGeomBoundsEvent, false}}},
      {"IMeshFlags", "IMeshFlags", Kind::IntersectionMesh,
       {{kGeomCollider, true}, {kGeomCollidee, true}, {kGeomBoundsEvent, true}}},
      {"LampFlags", "LampFlags", Kind::Light, {}},
      {"DoorFlags", "DoorFlags", Kind::Portal, {}},
  };
  const std::string path = folder_.file("out.j");
  {
    // This handle lives only in the inner block, so it is gone before the file is opened again for
    // reading.
    const J::Database database = J::Database::open(path.c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database.valid());
    // These get no configs and go through the same save and load, so the comparison below needs no
    // hard-coded engine defaults.
    for (Kind kind : {Kind::Mesh, Kind::Region, Kind::IntersectionMesh, Kind::Light, Kind::Portal}) {
      ASSERT_TRUE(create(kind, ("Plain" + std::to_string(static_cast<int>(kind))).c_str(), database).valid());
    }
    // Configs must be applied inside the walk, because a node's configs are on the manager's stack
    // only between its push and its pop. A node that several rows name makes a geometry for each,
    // as NoKindWord does for a mesh and a region.
    walk(host_->scene().GetRootNode(), [&](INode* at) {
      for (const Made& geom : made) {
        if (std::string(geom.node) == at->GetName()) exporter_.applyGeomConfig(at, create(geom.kind, geom.name, database));
      }
    });
    // A result with the top bit set means failure, so the test asks only that this bit is clear
    // and accepts any success code.
    EXPECT_EQ(J::Database(database).save() & 0x80000000u, 0u);
  }
  const J::Database database = J::Database::open(path.c_str(), J::Database::kRead);
  ASSERT_TRUE(database.valid());
  for (const Made& geom : made) {
    // The reads come from the reopened file, so a switch that was set in memory but not saved
    // would show up here.
    const J::Geom read = find(geom.kind, geom.name, database);
    const J::Geom plain = find(geom.kind, ("Plain" + std::to_string(static_cast<int>(geom.kind))).c_str(), database);
    ASSERT_TRUE(read.valid()) << geom.name;
    for (uint32_t bit : kSwitches) {
      const auto configured = geom.configured.find(bit);
      // A configured switch must have its value; the others must equal the plain geometry's. For
      // LampFlags, whose map is empty, all six come from "Plain3", although its node sets every
      // one of them.
      const bool expected = configured != geom.configured.end() ? configured->second : switchOf(plain, bit);
      EXPECT_EQ(switchOf(read, bit), expected) << geom.name << " switch " << bit;
    }
  }
  // The test sees each configured value arrive: none is the engine's own.
  for (const Made& geom : made) {
    // Without this check the comparison above could pass for a config that never arrived, if its
    // value happened to be the engine's. ShownChild is left out because its "yes" is the mesh
    // default; its point is to override the "no" inherited from Hider.
    const J::Geom plain = find(geom.kind, ("Plain" + std::to_string(static_cast<int>(geom.kind))).c_str(), database);
    if (geom.name == std::string("ShownChild")) continue;
    for (const auto& [bit, value] : geom.configured) EXPECT_NE(switchOf(plain, bit), value) << geom.name << " " << bit;
  }
  // Settings that a type does not take, and the unused kind word of NoKindWord, are dropped
  // without a warning.
  EXPECT_TRUE(messages_.lines().empty());
}

// Checks the lookup itself, first in a proper walk and then with pushes and pops out of order.
// Each node's answers form three groups, for class type 0, meshes and skins. Each group has a
// digit for collider and one for lightable, with "-" where no config was found.
TEST_F(GeomConfigTest, LookupFollowsInheritanceAndGeometryKinds) {
  open({
      {"Top", "collider = no yes skin\nlightable = no"},  // 0
      {"Middle", "lightable = yes yes", 0},                // 1
      {"Bottom", "", 1},                                   // 2
  });
  std::map<std::string, std::string> seen;
  walk(host_->scene().GetRootNode(), [&](INode* at) {
    std::string answers;
    // Class type 0 asks without a particular kind, and so also finds a rule that names one.
    for (unsigned int classType : {0u, J::Mesh::classType(), J::Skin::classType()}) {
      for (uint32_t bit : {kGeomCollider, kGeomLightable}) {
        // Starts as true, so a "0" can only come from a value the lookup wrote.
        bool value = true;
        answers += manager().lookup(at, classType, bit, value) ? (value ? "1" : "0") : "-";
      }
      answers += " ";
    }
    seen[at->GetName()] = answers;
  });
  // Top's collider rule is for skins, so the mesh group has "-" there, while type 0 and skins read
  // "no". Its lightable has no kind and reads 0 in all three groups.
  EXPECT_EQ(seen["Top"], "00 -0 00 ");
  // Collider is inherited from Top, again not for meshes. Lightable is now 1 from Middle's own
  // line, which also affects children, so Bottom, with no text, gives the same answers.
  EXPECT_EQ(seen["Middle"], "01 -1 01 ");
  EXPECT_EQ(seen["Bottom"], "01 -1 01 ");
  // Leaving a node pops only its own configs.
  manager().pushNode(node("Top"));
  // These pushes are made by hand, and Top is then popped while Middle's configs still lie above
  // its own. That pop must remove nothing, neither Middle's configs nor Top's below them.
  manager().pushNode(node("Middle"));
  manager().popNode(node("Top"));
  bool value = false;
  EXPECT_TRUE(manager().lookup(node("Middle"), 0, kGeomLightable, value));
  manager().popNode(node("Middle"));
  // With Middle's configs gone, only Top's "lightable = no" is left. It does not affect children,
  // so Middle finds nothing.
  EXPECT_FALSE(manager().lookup(node("Middle"), 0, kGeomLightable, value));
  // Top still finds its own config, which proves that the earlier early pop left it in place. The
  // second pop, with nothing above it, does remove it.
  EXPECT_TRUE(manager().lookup(node("Top"), 0, kGeomLightable, value));
  EXPECT_FALSE(value);
  manager().popNode(node("Top"));
  EXPECT_FALSE(manager().lookup(node("Top"), 0, kGeomLightable, value));
}

// A node asks for an intersection mesh when it is configured invisible, by itself or from above,
// unless it is potentially visible or not intersectable. Vertex colours take an ambient and a
// diffuse word, and a third one to affect children.
TEST_F(GeomConfigTest, IntersectionMeshesAndVertexColours) {
  open({
      {"Invisible", "visible = no"},                                  // 0
      {"Seen", "visible = no\npotentiallyVisible = yes"},             // 1
      {"Solid", "visible = no\nintersectable = no"},                  // 2
      {"Plain", ""},                                                  // 3
      {"HiderAbove", "visible: no yes"},                              // 4
      {"HiddenBelow", "", 4},                                         // 5
      {"Colours", "vertexColors = yes no"},                           // 6
      {"ColoursChild", "", 6},                                        // 7
      {"ColoursForAll", "vertexColors = no, yes, yes"},               // 8
      {"ColoursForAllChild", "", 8},                                  // 9
      {"OneColour", "vertexColors = yes"},                            // 10
  });
  std::map<std::string, std::string> seen;
  walk(host_->scene().GetRootNode(), [&](INode* at) {
    bool ambient = false, diffuse = false;
    const bool colours = manager().vertexColors(at, ambient, diffuse);
    // Nodes without a vertex colour config get only the mesh word; the others add the ambient and
    // diffuse digits, so "yes no" gives "mesh 10".
    seen[at->GetName()] = std::string(manager().wantsIntersectionMesh(at) ? "imesh" : "mesh") +
                          (colours ? std::string(" ") + (ambient ? "1" : "0") + (diffuse ? "1" : "0") : "");
  });
  EXPECT_EQ(seen["Invisible"], "imesh");
  EXPECT_EQ(seen["Seen"], "mesh");
  EXPECT_EQ(seen["Solid"], "mesh");
  EXPECT_EQ(seen["Plain"], "mesh");
  EXPECT_EQ(seen["HiddenBelow"], "imesh");
  EXPECT_EQ(seen["Colours"], "mesh 10");
  // "yes no" has no third word, so the child gets no colours. "no, yes, yes" has one, and its
  // child gets the same 01 as the parent.
  EXPECT_EQ(seen["ColoursChild"], "mesh");
  EXPECT_EQ(seen["ColoursForAll"], "mesh 01");
  EXPECT_EQ(seen["ColoursForAllChild"], "mesh 01");
  EXPECT_EQ(seen["OneColour"], "mesh");
  // One value is too few: the line is warned of and sets nothing. Being the only message, it also
  // shows that the walk's questions add no warnings of their own.
  EXPECT_EQ(messages_.lines(), std::vector<std::string>{
                                   "warning|exporter|Incorrect vertexColors config for node 'OneColour' - expect "
                                   "'vertexColors= <ambient> <diffuse> (<affectChildNodes>)'"});

  // Disabled intersection meshes are not asked for.
  manager().pushNode(node("Invisible"));
  // The walk has popped every config, so the node is pushed again before asking. The exporter
  // agrees with the manager until its switch turns intersection meshes off.
  EXPECT_TRUE(exporter_.wantsIntersectionMesh(node("Invisible")));
  exporter_.disableIntersectionMeshes = true;
  EXPECT_FALSE(exporter_.wantsIntersectionMesh(node("Invisible")));
}

// Each line of the node's text but the last breaks one rule: a word that is not a bool in each
// place, an unknown kind, too many words, or none at all.
TEST_F(GeomConfigTest, BadSettingsAreWarnedOfAndIgnored) {
  open({{"Bad",
         "visible = maybe\nlightable = yes perhaps\ncollider = yes yes cube\nboundsEvent = a b c d\n"
         "collidee = ,\nvertexColors = maybe no\nvertexColors = yes maybe\nvertexColors = yes no sometimes\n"
         "vertexColors = a b c d\nintersectable = no no cube"}});
  INode* bad = node("Bad");
  // The lines are read on the push, so all the warnings are there before any lookup is made.
  manager().pushNode(bad);
  const std::vector<std::string> expected = {
      "warning|exporter|Incorrect 'visible' config for node 'Bad' - not a bool value.",
      "warning|exporter|Incorrect 'lightable' config for node 'Bad' - not a bool affectChildren value.",
      "warning|exporter|Incorrect geom type for node 'Bad' expect '[mesh|region|skin]'",
      "warning|exporter|Incorrect flag 'boundsEvent' config for node 'Bad' - expect 'boundsEvent= <value> "
      "(<affectChildNodes>) ([mesh|region|skin])'",
      "warning|exporter|Incorrect flag 'collidee' config for node 'Bad' - expect 'collidee= <value> "
      "(<affectChildNodes>) ([mesh|region|skin])'",
      "warning|exporter|Incorrect vertexColors config for node 'Bad' - not a bool <ambient> value.",
      "warning|exporter|Incorrect vertexColors config for node 'Bad' - not a bool <diffuse> value.",
      "warning|exporter|Incorrect vertexColors config for node 'Bad' - not a bool <affectChildNodes> value.",
      "warning|exporter|Incorrect vertexColors config for node 'Bad' - expect 'vertexColors= <ambient> <diffuse> "
      "(<affectChildNodes>)'",
  };
  // Comparing whole lists fixes the order, which is that of the lines in the text, and leaves no
  // room for a warning about "intersectable = no no cube".
  EXPECT_EQ(messages_.lines(), expected);
  // Only the last line is good: the kind word is not looked at when children are not affected.
  bool value = true;
  for (uint32_t bit : kSwitches) {
    // A bad line is dropped whole: "lightable = yes perhaps" does not keep its good first word.
    // Only intersectable is found.
    EXPECT_EQ(manager().lookup(bad, J::Mesh::classType(), bit, value), bit == kGeomIntersectable) << bit;
  }
  // The variable started as true, so this false is the one read from "intersectable = no no cube".
  EXPECT_FALSE(value);
  bool ambient = false, diffuse = false;
  // None of the four bad vertexColors lines may leave a config, not even "yes no sometimes", whose
  // two colour words are good.
  EXPECT_FALSE(manager().vertexColors(bad, ambient, diffuse));
}

}  // namespace
