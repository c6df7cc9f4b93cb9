// The two mesh families over the sample database: the stored shaders of a mesh's and an intersection mesh's
// triangles as their rows' children, and the copy that marks a disabled instance of either (none for an
// enabled or a clustered one, the page's colour of the mark, the copy registered and in the instance's place,
// out of the file over a save, gone with its mark when the instance is enabled again or deleted), and the two
// pages over the same form keeping their colours apart.
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <functional>

#include "edit/geom_instances.h"
#include "imesh/imesh_visualiser.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/concept.h"
#include "jserver/imesh.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "mesh/mesh_visualiser.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Shaders = std::vector<J::Shader>;

// A mesh with one triangle of each shader, in order, each on corners of its own.
J::Mesh meshOf(const char* name, const Shaders& shaders, const J::Database& database) {
  // Vertices hold positions, wedges wrap a vertex with colour, normal and texture coordinate, and
  // triangles name wedges. The three iterators are therefore filled in that order for each
  // triangle.
  J::Mesh mesh = J::Mesh::create(name, database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  J::TriangleIterator triangles = mesh.triangles();
  float x = 0.0f;
  for (const J::Shader& shader : shaders) {
    unsigned int corner[3];
    const Maths::Vec3<float> places[3] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    for (int at = 0; at < 3; ++at) {
      // The index returned for the new vertex goes straight into the wedge, and the wedge's index
      // is kept as the triangle's corner. No vertex or wedge is shared between triangles.
      corner[at] = wedges.add(vertices.add(places[at]), Maths::Color4b(0xFFFFFFFFu), Maths::Vec3<float>(0, 0, 1),
                              Maths::Vec2<float>(0, 0));
    }
    triangles.add(corner[0], corner[1], corner[2], shader);
    // Triangles are one unit wide and start two apart, so they never touch: the first spans x 0 to
    // 1, the second 2 to 3.
    x += 2.0f;
  }
  return mesh;
}

// The same layout as meshOf, but these triangles take their corner positions directly, so there
// are no vertices or wedges to add first.
J::IntersectionMesh imeshOf(const char* name, const Shaders& shaders, const J::Database& database) {
  J::IntersectionMesh mesh = J::IntersectionMesh::create(name, database);
  J::FullTriangleIterator triangles = mesh.triangles();
  float x = 0.0f;
  for (const J::Shader& shader : shaders) {
    triangles.add({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, shader);
    x += 2.0f;
  }
  return mesh;
}

// The names of the objects the concepts stand for.
QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  // Keeps order and repeats as they come, so a shader listed twice or in the wrong place fails the
  // comparison with the expected list.
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].object().name())));
  }
  return names;
}

// A destroyed marker lives on unlinked while a handle holds it.
bool gone(const J::Instance& copy) { return !copy.group().valid() && !copy.geom().valid(); }

// Opens the sample database for each test and counts the groups and instances already stored in
// it, so a test can tell what a save added.
class MeshObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip inside the base SetUp ends only that function and is no fatal failure, so it has to
    // be passed on here before the sample is touched.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    const QString before = exported();
    // The space after the element's name keeps longer names with the same beginning out of the
    // count.
    groupsStored_ = before.count(QStringLiteral("<Group "));
    instancesStored_ = before.count(QStringLiteral("<Instance "));
  }

  // The stored file as the data shell exports it.
  QString exported() {
    // The shell reads the file on disk, so changes that have not been saved do not show. Each call
    // writes over the export of the call before.
    const std::string out = folder_.file("exported.jml");
    const JkitTesting::CommandOutcome run = runJds(folder_.path(), "r sample.j -c 'exportXML \"" + out + "\"'");
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    EXPECT_EQ(run.status, 0) << run.output;
    return QString::fromUtf8(bytesOf(QString::fromStdString(out)));
  }

  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  static JEditor::PrefsPageBuilder* page(const char* key) {
    return appPrefsPage<JEditor::PrefsPageBuilder>(key);
  }
  // The two makers differ in what the children test depends on: this shader has a name and lives
  // in the sample database, the temporary one has no name and lives in the transient database.
  J::Shader shader(const char* name) { return J::Shader::create(name, J::TextureEffect(), database_); }
  static J::Shader temporaryShader() { return J::Shader::create(nullptr, J::TextureEffect(), J::Database::transient()); }

  J::Database database_;
  int groupsStored_ = 0;
  int instancesStored_ = 0;
};

TEST_F(MeshObjects, EachStoredShaderOfTheTrianglesIsAChildOnceInTheOrderOfFirstUse) {
  const J::Shader stone = shader("stone");
  const J::Shader moss = shader("moss");
  const J::Shader temporary = temporaryShader();
  struct Case {
    const char* what;
    // Held as the common geometry type, so that one table can carry both meshes and intersection
    // meshes through the same builder lookup.
    J::Geom mesh;
    QStringList children;
  } cases[] = {
      {"the sample's crate", J::Mesh::find("CRATE"), {"CRATE"}},
      {"a shader used many times", meshOf("wall", {stone, stone, moss, stone, moss}, database_), {"stone", "moss"}},
      {"temporary shaders only", meshOf("marker", {temporary, temporary}, database_), {}},
      {"temporary shaders skipped", meshOf("path", {temporary, moss, temporary, stone}, database_),
       {"moss", "stone"}},
      {"an intersection mesh", imeshOf("wall hull", {moss, stone, moss, temporary}, database_), {"moss", "stone"}},
      {"an intersection mesh of temporary shaders", imeshOf("marker hull", {temporary}, database_), {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.mesh.valid()) << c.what;
    // The builder is looked up from the object itself, so each row also checks that its kind of
    // mesh has one.
    JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(c.mesh);
    ASSERT_NE(builder, nullptr) << c.what;
    // For "wall" the triangles run stone, stone, moss, stone, moss: stone is met first, moss
    // third, and the later uses add nothing, which leaves stone, moss.
    EXPECT_EQ(namesOf(builder->children(c.mesh)), c.children) << c.what;
  }
  // The tree row is expected with moss before stone, although the builder gives stone first for
  // the same mesh; the order of first use holds for children() and not for the rows.
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Meshes/wall")), (QStringList{"moss", "stone"}));
  EXPECT_EQ(row("J Data/Reusable assets/Meshes/wall/stone")->text(1), "Shader");
  EXPECT_EQ(row("J Data/Reusable assets/IntersectionMeshes/wall hull")->text(1), "IntersectionMesh");
}

// A family of the table: its geometry in the sample's plinth and the page of its colours.
struct Family {
  // What differs between the two kinds of geometry in the copy test; everything else there runs
  // the same for both.
  const char* what;
  const char* page;
  const char* inactiveKey;
  // A function and not a ready geometry, because the table is set up before a test has opened the
  // database that the geometry comes from.
  std::function<J::Geom(const J::Database&)> geom;
  const char* visualiserClass;
};

// The mesh row finds the sample's own crate and ignores the database argument, while the
// intersection mesh row makes a new hull of one triangle that carries the crate's shader.
const Family kFamilies[] = {
    {"mesh", "Core/Visualisation/Mesh", "MVCInactive", [](const J::Database&) { return J::Geom(J::Mesh::find("CRATE")); },
     "JEditor::MeshVisualiser"},
    {"intersection mesh", "Core/Visualisation/Intersect Mesh", "IMVCInactive",
     [](const J::Database& database) {
       return J::Geom(imeshOf("hull", {J::Shader::find("CRATE")}, database));
     },
     "JEditor::IMeshVisualiser"},
};

TEST_F(MeshObjects, ADisabledInstanceIsMarkedByARegisteredCopyInItsPlaceThatNeverReachesTheFile) {
  // Both families run over the same open database, so each pass leaves one more stored instance
  // behind and has to undo its marks and colours before the next begins.
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.what);
    const J::Geom geom = family.geom(database_);
    ASSERT_TRUE(geom.valid());
    J::Instance shown = J::Instance::create(family.what, geom, group("plinth"), database_);
    // The instance is made directly and not through the tool, so the tool is told of its creation
    // and of its change by hand; the save further down is expected to store it.
    tool()->onObjectLifetime(shown, true);
    tool()->markChanged(shown);

    // While the instance is enabled the mark is accepted but yields no visualiser, so a lookup
    // after marking must be ready for an empty result.
    marks().visualise(true, 0, geom, shown);
    EXPECT_FALSE(marks().findVisualiser(geom, shown)) << "none for an enabled instance";
    // The mark is taken off before the instance is disabled, so that the next call is a fresh mark
    // that finds it disabled.
    marks().visualise(false, 0, geom, shown);
    tool()->setDisabled(shown, true);
    marks().visualise(true, 0, geom, shown);
    Utils::Ref<JEditor::Visualiser> found = marks().findVisualiser(geom, shown);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->inherits(family.visualiserClass));
    // Both families share this base, which gives access to the copy; the concrete class was
    // checked by its name just above.
    auto* copies = dynamic_cast<JEditor::MeshCopyVisualiser*>(found.get());
    ASSERT_NE(copies, nullptr);
    // The handle is kept beyond the visualiser's life, so that the end of the copy can be checked
    // after the unmark.
    const J::Instance copy = copies->copy();
    ASSERT_TRUE(copy.valid());
    EXPECT_FALSE(copy.isPersistent());
    EXPECT_EQ(copy.geom(), geom);
    // The copy has to be drawn and picked in place of the disabled instance, so it must not take
    // over the disabled state.
    EXPECT_TRUE(copy.visible() && copy.intersectable() && !copy.disabled());
    // The copy sits in a group of its own, and it is that group which hangs under the plinth.
    // Taking the one group out removes the whole marker from the scene.
    EXPECT_EQ(copy.group().parent(), group("plinth")) << "in the instance's place";
    EXPECT_EQ(marks().visualiser(copy).get(), found.get()) << "picks on the copy reach the visualiser";
    // Code that walks over the placed instances must see the real one once and the copy not at
    // all, or it would treat the marker as part of the scene.
    const std::vector<J::Instance> placed = JEditor::everyPlacedInstance();
    EXPECT_EQ(std::count(placed.begin(), placed.end(), copy), 0) << "shown, not one of the geometry's instances";
    EXPECT_EQ(std::count(placed.begin(), placed.end(), shown), 1);

    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setColour(family.inactiveKey, Maths::Color4b(0xFF102030u));
    // Reading a bag changes the colour while the mark is up. The copy handle taken earlier must
    // still be the current one, and its group must still hold a single instance, so nothing was
    // added beside it.
    page(family.page)->read(bag);
    EXPECT_EQ(copies->copy(), copy) << "recoloured, not rebuilt";
    EXPECT_EQ(copy.group().instances().size(), 1u);

    // The copy hangs under a stored group, so it must be out of the scene while the file is
    // written and back in it afterwards; the checks below cover both halves.
    ASSERT_TRUE(files().saveAll());
    const QString saved = exported();
    EXPECT_EQ(saved.count(QStringLiteral("<Group ")), groupsStored_) << "no group of the copy";
    // The one new element is the disabled instance itself. The count is raised in place because
    // the next family saves into the same file: with N instances in the sample, the first pass
    // expects N + 1 and the second N + 2.
    EXPECT_EQ(saved.count(QStringLiteral("<Instance ")), ++instancesStored_) << "the copy was never stored";
    EXPECT_EQ(copy.group().parent(), group("plinth")) << "back after the save";

    // The test's own reference is dropped first, since it would keep the visualiser, and the copy
    // with it, alive past the unmark. The plain pointer taken from it must not be used from here
    // on.
    found = Utils::Ref<JEditor::Visualiser>();
    marks().visualise(false, 0, geom, shown);
    EXPECT_TRUE(gone(copy));
    tool()->setDisabled(shown, false);
    // Reading without a bag takes the test's colour back, so the page is at its defaults for
    // whatever runs next.
    page(family.page)->read(Utils::Ref<JEditor::PropertyBag>());
  }
}

TEST_F(MeshObjects, AClusteredMeshGetsNoCopy) {
  J::Cluster frame = J::Cluster::create("frame", database_);
  J::TransformIterator transforms = frame.transforms();
  // A single transform without offset, scaling or rotation; the crate is added to the cluster
  // after it.
  transforms.add(Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 1, 1), Maths::Quat4f(0, 0, 0, 1));
  const J::Geom crate = J::Geom::cast(J::Mesh::find("CRATE"));
  ASSERT_EQ(transforms.add(crate), 0u);
  J::ClusterInstance placed = J::ClusterInstance::create("frame", frame, group("plinth"), database_);
  ASSERT_TRUE(placed.valid());
  // Disabled on purpose: a plain instance in this state would get a copy, so what rules it out
  // here is the cluster alone.
  placed.setDisabled(true);
  // The visualisee is built by hand and asked directly, without the mark manager, for both mark
  // types.
  JEditor::ClusteredGeomVisualisee clustered(crate, placed, 0);
  EXPECT_FALSE(clustered.createVisualiser(0));
  EXPECT_FALSE(clustered.createVisualiser(1));
}

TEST_F(MeshObjects, TheCopyGoesWithItsMarksWhenTheInstanceIsEnabledAgainOrDeleted) {
  const J::Geom crateMesh = J::Geom::cast(J::Mesh::find("CRATE"));
  struct Case {
    const char* what;
    // The action that ends the marker's reason to exist; the checks after it are the same for both
    // ways.
    std::function<void(J::Instance&)> end;
  } cases[] = {
      {"enabled again",
       [this](J::Instance& shown) {
         // Setting the flag is followed by an announcement of the change, while deleteObject is
         // expected to clear the marks with no further call.
         tool()->setDisabled(shown, false);
         tool()->onObjectChanged(shown);
       }},
      {"deleted", [this](J::Instance& shown) { EXPECT_TRUE(tool()->deleteObject(shown)); }},
  };
  for (const Case& c : cases) {
    J::Instance shown = J::Instance::create(c.what, crateMesh, group("plinth"), database_);
    tool()->onObjectLifetime(shown, true);
    tool()->setDisabled(shown, true);
    // Two marks of different types are set on the same instance, so one that outlived the ending
    // would still be found below.
    marks().visualise(true, 0, crateMesh, shown);
    marks().visualise(true, 1, crateMesh, shown);
    // The reference returned by the lookup ends with this statement, so the test does not keep the
    // visualiser alive. The pointer is good only until the ending runs.
    auto* copies = dynamic_cast<JEditor::MeshCopyVisualiser*>(marks().findVisualiser(crateMesh, shown).get());
    ASSERT_NE(copies, nullptr) << c.what;
    const J::Instance copy = copies->copy();
    ASSERT_TRUE(copy.valid()) << c.what;
    c.end(shown);
    EXPECT_FALSE(marks().findVisualiser(crateMesh, shown)) << c.what;
    EXPECT_TRUE(gone(copy)) << c.what;
    // The copy's own group would be counted here, so zero shows that the group went as well and
    // not just the instance in it.
    EXPECT_EQ(group("plinth").children(0).size(), 0u) << c.what << ": nothing of the copy under the group";
    EXPECT_FALSE(marks().visualiser(copy)) << c.what << ": unregistered";
    // Marking again must yield nothing in either case: one instance is enabled now, and the other
    // handle belongs to a deleted instance.
    marks().visualise(true, 0, crateMesh, shown);
    EXPECT_FALSE(marks().findVisualiser(crateMesh, shown)) << c.what << ": a new mark makes none";
    // Takes the new mark off again, so that none is left over when the next case starts.
    marks().visualise(false, 0, crateMesh, shown);
  }
}

TEST_F(MeshObjects, TheTwoPagesOnOneFormKeepTheirColoursApart) {
  JEditor::PrefsPageBuilder* meshes = page("Core/Visualisation/Mesh");
  JEditor::PrefsPageBuilder* hulls = page("Core/Visualisation/Intersect Mesh");
  ASSERT_TRUE(meshes && hulls);
  // Reads a colour by having the page write its bag, so it shows what the page holds and would
  // store, not what a form displays.
  const auto stored = [](JEditor::PrefsPageBuilder* builder, const char* key) {
    Maths::Color4b colour;
    builder->write()->getColour(key, colour);
    return colour.value();
  };
  EXPECT_EQ(stored(meshes, "MVCInactive"), 0x8000C0C0u);
  EXPECT_EQ(stored(meshes, "MVCActive"), 0xFF00FFFFu);
  EXPECT_EQ(stored(hulls, "IMVCInactive"), 0x8000C0C0u);
  EXPECT_EQ(stored(hulls, "IMVCActive"), 0xFF00FFFFu);

  // One bag with a key of each family, read by the mesh page alone. It has no MVCInactive, so that
  // colour must stay at its default even though the similar IMVCInactive is there.
  const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setColour("MVCActive", Maths::Color4b(0xFF112233u));
  bag->setColour("IMVCInactive", Maths::Color4b(0xFF445566u));
  meshes->read(bag);
  EXPECT_EQ(stored(meshes, "MVCActive"), 0xFF112233u);
  EXPECT_EQ(stored(meshes, "MVCInactive"), 0x8000C0C0u) << "another family's key is no concern of the page";

  // The pages are created after the bag was read, so the mesh page's form starts out with the
  // changed active colour.
  const Utils::Ref<JEditor::PrefsPage> meshPage = meshes->createPage();
  const Utils::Ref<JEditor::PrefsPage> hullPage = hulls->createPage();
  EXPECT_EQ(meshPage->title(), "Mesh Visualisation");
  EXPECT_EQ(hullPage->title(), "Intersection Mesh Visualisation");
  EXPECT_EQ(meshPage->helpFile(), "J_Data/meshvispref.html");
  EXPECT_EQ(hullPage->helpFile(), "J_Data/imeshvispref.html");
  // Both pages build the same form under the same object name, so a widget has to be looked up
  // from its own page.
  for (const Utils::Ref<JEditor::PrefsPage>& shown : {meshPage, hullPage}) {
    QWidget* form = shown->widget();
    EXPECT_EQ(form->objectName(), "MeshVisWidget");
    auto* combo = form->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Inactive");
    EXPECT_EQ(combo->itemText(1), "Active");
  }
  auto* meshForm = meshPage->widget();
  auto* picker = meshForm->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  auto* combo = meshForm->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  ASSERT_TRUE(picker && combo);
  EXPECT_EQ(picker->value().value(), 0x8000C0C0u) << "the inactive colour first";
  picker->setValue(Maths::Color4b(0xFF0000FFu));
  combo->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user and not for setCurrentIndex, so the test
  // sends it by hand to make the form switch colours.
  emit combo->activated(1);
  EXPECT_EQ(picker->value().value(), 0xFF112233u) << "the active colour shown";
  EXPECT_EQ(stored(meshes, "MVCInactive"), 0x8000C0C0u) << "nothing until applied";
  // Apply stores both colours at once: the inactive one edited before the combo moved (0xFF0000FF)
  // and the active one, which was shown but not edited (0xFF112233).
  meshPage->apply();
  EXPECT_EQ(stored(meshes, "MVCInactive"), 0xFF0000FFu) << "the edit kept over the combo's change";
  EXPECT_EQ(stored(meshes, "MVCActive"), 0xFF112233u);
  // Applying the untouched second page writes back what it was opened with. Any state shared with
  // the mesh page would show up here as one of the mesh page's colours.
  hullPage->apply();
  EXPECT_EQ(stored(hulls, "IMVCInactive"), 0x8000C0C0u) << "the other page's colours are its own";
  EXPECT_EQ(stored(hulls, "IMVCActive"), 0xFF00FFFFu);
}

}  // namespace
}  // namespace JDataTest
