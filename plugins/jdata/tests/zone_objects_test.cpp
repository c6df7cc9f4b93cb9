// Zones in the scene-data tree over the sample database: their children with and without an environment, the
// row's menu marked and unmarked, with and without the camera selection, the MaxScript line of the fog, copies
// with their environment under a free name only, the snapshot's environment kept when its name no longer
// resolves; the cage that marks a zone, its rods and their thickness, its rebuilds and its place around a save,
// and nothing of it left once the zone or its file is gone.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <map>

#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/tree_item.h"
#include "jewidgets/rgb_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/environment.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "menu_entries.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"
#include "zone/zone_data.h"
#include "zone/zone_visualiser.h"

namespace JDataTest {
namespace {

using Vec3 = Maths::Vec3<float>;

QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  // Keeps the order of the list, which the test of the environment's last place relies on.
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].object().name())));
  }
  return names;
}

// The row menu's entries of a zone, through its builder's item.
QStringList menuOf(const J::Zone& zone) {
  // The builder is looked up by the engine's type name for a zone, as the tree's rows are. Entries
  // that are disabled come back in brackets.
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QStringLiteral("JtCell"));
  return menuMarkingDisabledOf(*builder->createConceptItem(zone));
}

class ZoneObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skipped base set-up counts as no failure, so it has to be caught here before the sample is
    // opened.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtCell"));
    ASSERT_NE(builder_, nullptr);
    // The plug-in's own pages, not the copies linked into the tests.
    prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Zone");
    ASSERT_NE(prefs_, nullptr);
    // Reading a null bag puts the defaults back. The page belongs to the running plug-in and
    // outlives a test, so a thickness or colour set earlier would otherwise still hold.
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    scale_ = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
    ASSERT_NE(scale_, nullptr);
  }

  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  // Null if the zone is not marked. The pointer does not keep the visualiser alive, so it must not
  // be used after the zone is unmarked, deleted or closed with its file.
  JEditor::ZoneVisualiser* cageOf(const J::Zone& zone) {
    return dynamic_cast<JEditor::ZoneVisualiser*>(marks().findVisualiser(zone).get());
  }
  JEditor::JOIBCreateObject* creator() { return dynamic_cast<JEditor::JOIBCreateObject*>(builder_); }
  // The prerequisite dialog tries each name in turn and accepts with the last.
  void answerNames(const QStringList& names) {
    // The names are captured by copy because the answer runs only when the form is shown, after
    // this function has returned.
    prompter_->answerForm([names](QDialog& form) {
      auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"));
      for (const QString& name : names) {
        edit->setText(name);
        form.accept();
      }
      return form.result();
    });
  }

  void setCageThickness(int step) {
    // Called by name through the meta-object, because the page is known here only as the general
    // page builder, which has no such setter to call directly.
    ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setCageThickness", Q_ARG(int, step)));
  }
  // Reads the value from the bag the page would store, so it shows what the preference holds and
  // not what an open page displays.
  QString stored(const char* key) const {
    QString text;
    prefs_->write()->getString(key, text);
    return text;
  }

  J::Database database_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
  JEditor::PrefsPageBuilder* prefs_ = nullptr;
  JEditor::SceneScalePref* scale_ = nullptr;
};

TEST_F(ZoneObjects, AZoneShowsWhatItsRootHoldsThenItsOwnEnvironment) {
  QStringList hall = namesOf(builder_->children(zone("hall")));
  // The count is checked first, as taking the last name from an empty list is not allowed.
  ASSERT_EQ(hall.size(), 4);
  EXPECT_EQ(hall.takeLast(), "hall air") << "the environment last";
  // Only the environment's last place is promised. The other three are sorted so that their order
  // in the root group does not matter.
  hall.sort();
  EXPECT_EQ(hall, (QStringList{"doorway", "plinth", "viewpoint"}));
  EXPECT_EQ(namesOf(builder_->children(zone("garden"))).contains("hall air"), false) << "no environment of its own";
  EXPECT_EQ(row("J Data/hall")->text(1), "Zone");
  EXPECT_TRUE(childTexts(row("J Data/hall")).contains("hall air"));
}

TEST_F(ZoneObjects, TheMenuOffersTheMarksOrTheUnmarksAndPutsTheCameraInTheZone) {
  const QStringList unmarked = menuOf(zone("hall"));
  // Compared from the camera entry to the end, so entries before it may change without touching
  // this check, while one added after the marks would fail it.
  EXPECT_EQ(unmarked.mid(unmarked.indexOf("Put Camera in Zone")),
            (QStringList{"Put Camera in Zone", "-", "Hide", "-", "Mark", "Mark tree", "Mark tree + instances"}));
  EXPECT_EQ(unmarked.mid(0, 3), (QStringList{"Properties", "-", "Delete"}));
  marks().visualise(true, 0, zone("hall"), false, false);
  const QStringList marked = menuOf(zone("hall"));
  EXPECT_EQ(marked.mid(marked.size() - 3), (QStringList{"Unmark", "Unmark tree", "Unmark tree + instances"}));
  EXPECT_FALSE(marked.contains("Mark"));
  // The entry names the opposite of the zone's present state: hidden now, so it offers "Show".
  tool()->setVisibility(zone("hall"), false, 0);
  EXPECT_TRUE(menuOf(zone("hall")).contains("Show"));
}

TEST_F(ZoneObjects, MaxScriptWritesTheFogOfAZoneWithItsOwnEnvironmentOnly) {
  auto* script = dynamic_cast<JEditor::JOIBMaxScript*>(builder_);
  ASSERT_NE(script, nullptr);
  J::Environment air = J::Environment::find("hall air");
  ASSERT_TRUE(air.valid());
  // The bytes are alpha, red, green and blue: 0A, 14 and 1E are the 10, 20 and 30 of the script
  // line. Alpha is not written.
  air.setFogColor(Maths::Color4b(0xFF0A141Eu));
  air.setFogStart(2.5f);
  air.setFogEnd(100.0f);
  // The line breaks stand in the script as the escaped characters, since they lie within a
  // MaxScript string, and the end of the fog is written as the far clip. Whole numbers come
  // without a decimal point.
  EXPECT_EQ(script->maxScript(zone("hall")),
            QStringList{"setUserPropBuffer $hall \"fogColor=10,20,30\\r\\nfogStart=2.5\\r\\nfarClip=100\\r\\n\""});
  EXPECT_TRUE(script->maxScript(zone("garden")).isEmpty());
}

TEST_F(ZoneObjects, ACopyTakesTheEnvironmentUnderAFreeNameOnly) {
  // The first name is the source's own and is refused with the duplicate warning, which leaves the
  // form open for the second.
  answerNames({"hall", "hall2"});
  const J::Zone copy = J::Zone::cast(creator()->createObject(zone("hall"), J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_TRUE(std::any_of(prompter_->questions().begin(), prompter_->questions().end(), [](const auto& question) {
    return question.caption == "Duplicate object name";
  })) << "the source's own name is taken";
  EXPECT_EQ(nameOf(copy), "hall2");
  EXPECT_TRUE(zone("hall").valid()) << "the source keeps its name";
  // The copy refers to the very same environment object, while its root group must be new. Two
  // zones sharing one root would show and change each other's contents.
  EXPECT_TRUE(tool()->environment(copy) == J::Environment::find("hall air"));
  EXPECT_TRUE(copy.root().valid());
  EXPECT_FALSE(copy.root() == zone("hall").root()) << "a root group of its own";
  EXPECT_TRUE(J::Database::find(copy) == database_);

  // A rejected form has to yield an invalid object, with no zone made.
  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(creator()->createObject(J::Object(), J::Object()).valid()) << "cancelled";
}

TEST_F(ZoneObjects, TheSnapshotKeepsAnEnvironmentWhoseNameNoLongerResolvesAndClearsOnAnEmptyOne) {
  const J::Zone hall = zone("hall");
  J::Environment air = J::Environment::find("hall air");
  const Utils::Ref<JEditor::JObjectData> recorded = builder_->createData();
  recorded->read(hall, false);
  // The environment is recorded by name, not by handle, and the name carries more in front than
  // the object's own. That is why only its end is compared.
  ASSERT_TRUE(static_cast<JEditor::ZoneData&>(*recorded).environment().endsWith(QStringLiteral("hall air")));
  // After the rename the recorded name finds nothing, while the zone still refers to the same
  // object. Writing must then leave the zone alone and announce no change, rather than treat the
  // failed lookup as "no environment".
  air.rename("hall fog");
  QSignalSpy children(recorded.get(), &JEditor::JObjectData::childrenChanged);
  EXPECT_FALSE(recorded->write(hall, false));
  EXPECT_TRUE(tool()->environment(hall) == air) << "kept";
  EXPECT_EQ(children.count(), 0);

  JEditor::ZoneData none;
  none.read(zone("garden"), false);
  EXPECT_TRUE(none.environment().isEmpty());
  QSignalSpy cleared(&none, &JEditor::JObjectData::childrenChanged);
  // The garden has no environment, so its snapshot holds an empty name. This one is a real value
  // and clears the hall's environment, with one announcement that the children changed.
  none.copy(zone("garden"), hall);
  EXPECT_FALSE(tool()->environment(hall).valid()) << "an empty name clears it";
  EXPECT_EQ(cleared.count(), 1);
}

TEST_F(ZoneObjects, AZoneDeletedWhileMarkedLeavesNothingOfItsCage) {
  marks().visualise(true, 0, zone("hall"), false, false);
  JEditor::ZoneVisualiser* cage = cageOf(zone("hall"));
  ASSERT_NE(cage, nullptr);
  // The handles are taken while the cage exists. They turn invalid when their objects go, so they
  // can be asked after the deletion, when the cage pointer cannot.
  const J::Mesh mesh = cage->cageMesh();
  const J::Instance instance = cage->cageInstance();
  const J::Group group = cage->cageGroup();
  ASSERT_TRUE(mesh.valid() && instance.valid() && group.valid());
  // The cage hangs below the zone as mesh, instance, group and root, so all three parts have to go
  // with it.
  EXPECT_TRUE(instance.group() == group);
  EXPECT_TRUE(group.parent() == zone("hall").root());
  ASSERT_TRUE(tool()->deleteObject(zone("hall")));
  EXPECT_FALSE(zone("hall").valid());
  EXPECT_FALSE(mesh.valid());
  EXPECT_FALSE(instance.valid());
  EXPECT_FALSE(group.valid());
}

TEST_F(ZoneObjects, ClosingTheFileOfAMarkedZoneTakesItsCage) {
  marks().visualise(true, 0, zone("garden"), false, false);
  JEditor::ZoneVisualiser* cage = cageOf(zone("garden"));
  ASSERT_NE(cage, nullptr);
  const J::Mesh mesh = cage->cageMesh();
  const J::Instance instance = cage->cageInstance();
  // Starts as true and is handed over by pointer. The check after the call stops the test if the
  // files were not closed, as the handles would then rightly stay valid.
  bool closed = true;
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  EXPECT_FALSE(mesh.valid());
  EXPECT_FALSE(instance.valid());
}

// The rods' boxes in drawing order: each rod is twelve triangles.
std::vector<Maths::Box3f> rodBoxes(const J::Mesh& mesh) {
  // A triangle names wedges, a wedge names a vertex and the vertex has the position. The two maps
  // resolve that chain by index for the loop over the triangles.
  std::map<unsigned int, Vec3> positions;
  for (J::VertexIterator v = mesh.vertices(); v.valid(); v.next()) positions[v.index()] = v.vertex();
  std::map<unsigned int, unsigned int> vertexOf;
  for (J::WedgeIterator w = mesh.wedges(); w.valid(); w.next()) vertexOf[w.index()] = w.vertex();
  std::vector<Maths::Box3f> rods;
  unsigned int count = 0;
  for (J::TriangleIterator t = mesh.triangles(); t.valid(); t.next(), ++count) {
    // Twelve triangles are the six faces of a rod at two each, so triangles 0 to 11 fill the first
    // box and 12 opens the second. This relies on the mesh keeping the order in which the rods
    // were added.
    if (count % 12 == 0) {
      rods.emplace_back();
      // Makes the box empty, so that the first corner sets its bounds instead of stretching it
      // from some initial point.
      rods.back().invalidate();
    }
    for (unsigned int corner = 0; corner < 3; ++corner) rods.back().add(positions[vertexOf[t.wedge(corner)]]);
  }
  return rods;
}

TEST_F(ZoneObjects, TheCageIsTwelveRodsAlongTheZonesBoxInTheirThickness) {
  const Maths::Box3f box = JEditor::VisHelpers::heavyBox(zone("hall"));
  const Vec3 lo = box.min;
  const Vec3 hi = box.max;
  // How near the mesh keeps its vertices to what they were made of, at the hall's size.
  const float kStored = 3e-4f;
  // Each pair is a slider step and the radius it should give. Step 10 makes the rod five times as
  // thick as step 0, and step -10 a fifth as thick.
  for (const auto& [step, radius] : std::vector<std::pair<int, float>>{{0, 0.004f}, {10, 0.02f}, {-10, 0.0008f}}) {
    SCOPED_TRACE(step);
    setCageThickness(step);
    marks().visualise(true, 0, zone("hall"), false, false);
    const std::vector<Maths::Box3f> rods = rodBoxes(cageOf(zone("hall"))->cageMesh());
    ASSERT_EQ(rods.size(), 12u);
    // A rod starts on the box's edge and grows by its full thickness of 2r towards positive axes,
    // so its middle lies r further on in both directions across it. This holds at the upper edges
    // as well, where the rods stand just outside the box.
    const float r = radius;
    // Each rod's middle, in the order of the edges: x, z, x, z along the floor, four y, then x, z, x, z above.
    const Vec3 middles[12] = {
        {(lo.x + hi.x) / 2, lo.y + r, lo.z + r}, {lo.x + r, lo.y + r, (lo.z + hi.z) / 2},
        {(lo.x + hi.x) / 2, lo.y + r, hi.z + r}, {hi.x + r, lo.y + r, (lo.z + hi.z) / 2},
        {lo.x + r, (lo.y + hi.y) / 2, lo.z + r}, {hi.x + r, (lo.y + hi.y) / 2, lo.z + r},
        {hi.x + r, (lo.y + hi.y) / 2, hi.z + r}, {lo.x + r, (lo.y + hi.y) / 2, hi.z + r},
        {(lo.x + hi.x) / 2, hi.y + r, lo.z + r}, {lo.x + r, hi.y + r, (lo.z + hi.z) / 2},
        {(lo.x + hi.x) / 2, hi.y + r, hi.z + r}, {hi.x + r, hi.y + r, (lo.z + hi.z) / 2},
    };
    for (unsigned int rod = 0; rod < 12; ++rod) {
      const Vec3 middle = (rods[rod].min + rods[rod].max) * 0.5f;
      EXPECT_TRUE(middle.equals(middles[rod], kStored)) << "rod " << rod + 1;
      const Vec3 size = rods[rod].max - rods[rod].min;
      // The shortest side of a rod's box is its thickness, 0.008 at step 0. Each of the two faces
      // may be off by the stored error, hence twice the tolerance.
      EXPECT_NEAR(std::min(size.x, std::min(size.y, size.z)), 2 * r, 2 * kStored) << "rod " << rod + 1;
    }
    // Taking the mark away means that the next step builds its cage anew instead of changing this
    // one.
    marks().visualise(false, 0, zone("hall"), false, false);
  }
}

TEST_F(ZoneObjects, EveryCageIsRebuiltOnceWhenTheScaleOrAStoredColourChanges) {
  marks().visualise(true, 0, zone("hall"), false, false);
  marks().visualise(true, 0, zone("garden"), false, false);
  JEditor::ZoneVisualiser* hall = cageOf(zone("hall"));
  JEditor::ZoneVisualiser* garden = cageOf(zone("garden"));
  // These handles keep naming the old meshes. Once they are invalid, the cages have been built
  // again and not merely adjusted.
  const J::Mesh hallMesh = hall->cageMesh();
  const J::Mesh gardenMesh = garden->cageMesh();
  // The signals are given as text because the page is held by its general type, which does not
  // declare the cage signal.
  QSignalSpy rebuilt(prefs_, SIGNAL(cageChanged()));
  QSignalSpy changed(prefs_, SIGNAL(changed()));
  scale_->setScale(2.0f);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_FALSE(hallMesh.valid()) << "rebuilt";
  EXPECT_FALSE(gardenMesh.valid()) << "rebuilt";
  const std::vector<Maths::Box3f> rods = rodBoxes(hall->cageMesh());
  ASSERT_EQ(rods.size(), 12u);
  // The first rod runs along x, so y and z are its thickness. The default radius of 0.004 doubles
  // to 0.008, and the rod is twice that across.
  const Vec3 size = rods[0].max - rods[0].min;
  EXPECT_NEAR(std::min(size.y, size.z), 2 * 0.008f, 1e-4f) << "twice as thick at twice the scale";

  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setColour("CageColor", Maths::Color4b(0xFF00FF00u));
  const J::Mesh before = hall->cageMesh();
  // Reading stored values rebuilds the cages, raising the count to 2, but must not signal an edit.
  prefs_->read(bag);
  EXPECT_EQ(rebuilt.count(), 2);
  EXPECT_EQ(changed.count(), 0) << "a stored bag is no edit";
  EXPECT_FALSE(before.valid());
  EXPECT_EQ(stored("CageColor").toUInt(), 0xFF00FF00u);
  J::TriangleIterator first = hall->cageMesh().triangles();
  // Comparing the shader of one triangle is enough for the colour, as the helper hands out the
  // same shader again for the same colour.
  EXPECT_TRUE(first.shader() == JEditor::VisHelpers::uniformShader(Maths::Color4b(0xFF00FF00u)));
  setCageThickness(3);
  EXPECT_EQ(changed.count(), 1) << "an edit tells the manager";
  // The set-up resets the zone's page but not the scale, so the test puts it back itself.
  scale_->setScale(1.0f);
}

TEST_F(ZoneObjects, AroundASaveTheCageGroupGoesAndComesBackOnce) {
  const J::Group root = zone("hall").root();
  marks().visualise(true, 0, zone("hall"), false, false);
  JEditor::ZoneVisualiser* cage = cageOf(zone("hall"));
  EXPECT_EQ(transientChildren(root), 1);
  // Only the group is removed, which takes the cage out of the zone's tree. The mesh is kept, so
  // putting the cage back needs no new one.
  cage->unplug();
  EXPECT_EQ(transientChildren(root), 0);
  EXPECT_TRUE(cage->cageMesh().valid()) << "the mesh stays";
  // Both calls are made twice in a row: a second removal has to do nothing, and a second return
  // must not hang another group under the root.
  cage->unplug();
  cage->replug();
  cage->replug();
  EXPECT_EQ(transientChildren(root), 1) << "one cage group";
  // The save takes the cage out and puts it back by itself, so exactly one group has to be left
  // afterwards.
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(transientChildren(root), 1) << "one cage group after the save";
}

TEST_F(ZoneObjects, ThePageShowsThePreferencesAndAppliesThemWhenAsked) {
  // Set before the page is made, since the page takes its values from the preferences when it is
  // created. The colour is left at its default.
  setCageThickness(-4);
  const Utils::Ref<JEditor::PrefsPage> page = prefs_->createPage();
  EXPECT_EQ(page->title(), "Zone Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/zonevispref.html");
  auto* slider = page->widget()->findChild<QSlider*>(QStringLiteral("sliderCageThickness_"));
  auto* number = page->widget()->findChild<QLabel*>(QStringLiteral("lblNumCageThickness_"));
  auto* colour = page->widget()->findChild<RGBPicker*>(QStringLiteral("rgbCageColor_"));
  ASSERT_TRUE(slider && number && colour);
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(number->text(), "-4");
  EXPECT_EQ(colour->value().value(), 0xFFFF00FFu);
  // Moving the slider updates the number beside it at once, while the preference stays at -4 until
  // the page is applied.
  slider->setValue(7);
  EXPECT_EQ(number->text(), "7");
  EXPECT_EQ(stored("CageThickness"), "-4") << "nothing before the page applies";
  page->apply();
  EXPECT_EQ(stored("CageThickness"), "7");
}

// The menu of an editor without the core plug-in, which brings the camera selection.
class ZoneWithoutCameras : public Editor {};

TEST_F(ZoneWithoutCameras, PuttingTheCameraInTheZoneIsDisabled) {
  // The editor is opened on the sample directly, without the scene tree fixture the other zone
  // tests use. The entry stays in the menu but is disabled, which the brackets show.
  openProject(writeProject("level.jep", {sampleDatabase()}));
  ASSERT_TRUE(J::Zone::find("hall").valid());
  EXPECT_TRUE(menuOf(J::Zone::find("hall")).contains("(Put Camera in Zone)"));
}

}  // namespace
}  // namespace JDataTest
