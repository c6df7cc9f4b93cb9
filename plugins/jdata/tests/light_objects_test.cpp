// Lights over the sample database: the MaxScript lines of point and spot lights and their attenuation, clones
// and their three refusals, the snapshot's writes at the tolerance's edge, by colour bytes and by what moves the
// instances' boxes, creation under a group as an instance; the box marker of a light in its colour with the
// shared cage, the cages rebuilt once for every marker, the preferences page, and a light deleted while marked.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>

#include <functional>

#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/light.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "light/light_data.h"
#include "light/light_vis.h"
#include "light/light_visualiser.h"
#include "menu_entries.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Vec3 = Maths::Vec3<float>;

// Each test gets a fresh sample database, the builder registered for lights, and the plug-in's own
// preferences object, whose shared cages the markers point at. The database, builder, preferences
// and lamp are all set in SetUp, so a test body can use them without checking them again.
class LightObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base SetUp only returns from that function and is no fatal failure, so the
    // assertion above lets it through. Without this test the set-up would go on with nothing
    // prepared.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    // One builder object serves for the whole fixture; creator(), cloner() and script() below cast
    // it to the separate interfaces it implements.
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtLight"));
    ASSERT_NE(builder_, nullptr);
    // The plug-in's own page, whose cages the plug-in's markers show, not the copy linked into the tests.
    prefs_ = appPrefsPage<JEditor::LightVis>("Core/Visualisation/Light");
    ASSERT_NE(prefs_, nullptr);
    // The later tests count on the values the page has after this read of an empty reference, such
    // as cage size 0 and the normal cage colour 0xFFCC66FF.
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    lamp_ = J::Light::find("lamp");
    ASSERT_TRUE(lamp_.valid());
  }

  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  // The cast result is dereferenced at once, so a builder that stopped implementing this interface
  // would crash the test rather than fail an expectation. The same holds for cloner() and
  // script().
  JEditor::JOIBCreateObject& creator() { return *dynamic_cast<JEditor::JOIBCreateObject*>(builder_); }
  JEditor::JOIBCloneAsset& cloner() { return *dynamic_cast<JEditor::JOIBCloneAsset*>(builder_); }
  QStringList script(const J::Light& light) {
    return dynamic_cast<JEditor::JOIBMaxScript*>(builder_)->maxScript(light);
  }
  // Gives null when nothing is found or when what is found is another kind of visualiser, so
  // callers assert on it first. The raw pointer keeps no reference, so it must not be used once
  // the marker has gone.
  JEditor::LightVisualiser* markerOf(const J::Light& light, const J::Instance& shown) {
    return dynamic_cast<JEditor::LightVisualiser*>(marks().findVisualiser(light, shown).get());
  }
  // A second light shown in the viewpoint group.
  std::pair<J::Light, J::Instance> secondLight() {
    // The light and its instance share the name "lamp2". Pure blue makes this light's box
    // 0x800000FF, easily told from the lamp's box when a test checks that only one of them
    // changed.
    J::Light light = J::Light::create("lamp2", database_);
    light.setColor(Vec3(0.0f, 0.0f, 1.0f));
    return {light, J::Instance::create("lamp2", light, group("viewpoint"), database_)};
  }
  // The slot is looked up by its name at run time and takes one int; invokeMethod returns false if
  // the name or the argument does not match. The assertion then leaves only this helper, and the
  // calling test carries on.
  void invoke(const char* slot, int step) { ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, slot, Q_ARG(int, step))); }

  J::Database database_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
  JEditor::LightVis* prefs_ = nullptr;
  J::Light lamp_;
};

// The menu entries are compared as one ordered list in which "-" stands for a separator, so a new
// or moved entry fails here. The instance and the light are both called "lamp", which is why the
// path ends in the name twice.
TEST_F(LightObjects, TheRowOffersTheStandardEntriesAndShowsNoChildren) {
  const Utils::Ref<JEditor::TreeItem> item = builder_->createConceptItem(lamp_);
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
  EXPECT_EQ(entries(menu), (QStringList{"Properties", "-", "Delete", "Duplicate", "Relocate"}));
  EXPECT_EQ(builder_->children(lamp_).count(), 0u);
  EXPECT_EQ(row("J Data/hall/viewpoint/lamp/lamp")->text(1), "Light") << "below the instance that shows it";
}

TEST_F(LightObjects, MaxScriptGivesTheColourMultiplierAttenuationAndTheConeOfASpot) {
  struct Case {
    const char* what;
    float intensityO, intensityR, radius, minAngle, maxAngle;
    QStringList tail;  // the lines after the colour and multiplier lines
  };
  // The near end is where an inverse-quadratic falloff comes down to 1: radius * sqrt(R * (O - 1)
  // / (O - R)), with O the intensity at the origin and R the one at the radius. For 1.02 and 0.5
  // that is 10 * sqrt(0.5 * 0.02 / 0.52) = 1.38675, and for 2 and 1 it is the full 10. It is 0
  // when the light barely exceeds 1 (1.008), or does not fall off. A falloff of 57.2958 degrees is
  // twice the outer angle of 0.5 radians.
  const Case cases[] = {
      {"point light", 2.0f, 1.0f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 10", "$lamp.farAttenStart = 10",
        "$lamp.farAttenEnd = 10"}},
      {"spot light", 2.0f, 1.0f, 10.0f, 0.0f, 0.5f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 10", "$lamp.farAttenStart = 10", "$lamp.farAttenEnd = 10",
        "$lamp.hotspot = 0", "$lamp.falloff = 57.2958"}},
      {"cone within the tolerance", 2.0f, 1.0f, 10.0f, 0.001f, -0.001f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 10", "$lamp.farAttenStart = 10",
        "$lamp.farAttenEnd = 10"}},
      {"intensities equal", 2.0f, 2.0005f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 0", "$lamp.farAttenStart = 0", "$lamp.farAttenEnd = 10"}},
      {"never above 1", 1.0f, 0.5f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 0", "$lamp.farAttenStart = 0", "$lamp.farAttenEnd = 10"}},
      {"at the attenuation edge", 1.008f, 0.5f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 0", "$lamp.farAttenStart = 0", "$lamp.farAttenEnd = 10"}},
      {"just past the edge", 1.02f, 0.5f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 1.38675", "$lamp.farAttenStart = 1.38675",
        "$lamp.farAttenEnd = 10"}},
      {"rising intensity", 2.0f, 3.0f, 10.0f, 0.0f, 0.0f,
       {"$lamp.nearAttenStart = 0", "$lamp.nearAttenEnd = 0", "$lamp.farAttenStart = 0", "$lamp.farAttenEnd = 10"}},
  };
  // The half green channel pins the rounding: 0.5 * 255 = 127.5 must be written as 128, not 127.
  lamp_.setColor(Vec3(1.0f, 0.5f, 0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lamp_.setIntensityO(c.intensityO);
    lamp_.setIntensityR(c.intensityR);
    lamp_.setRadius(c.radius);
    lamp_.setMinAngle(c.minAngle);
    lamp_.setMaxAngle(c.maxAngle);
    const QStringList lines = script(lamp_);
    // The size is asserted before indexing, as lines[0] and lines[1] need two entries. Comparing
    // the whole remainder with the tail also catches extra lines, such as a cone written for a
    // point light.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "$lamp.rgb = color 255 128 0");
    EXPECT_EQ(lines[1], QStringLiteral("$lamp.multiplier = %1").arg(double(c.intensityO)));
    EXPECT_EQ(lines.mid(2), c.tail);
  }
}

TEST_F(LightObjects, ACloneCopiesTheLightAndEachRefusalIsLoggedWithNothingMade) {
  // The radius and colour are set before cloning so that the copy is checked against values chosen
  // here, not against whatever the sample holds.
  lamp_.setRadius(7.0f);
  lamp_.setColor(Vec3(0.0f, 1.0f, 0.0f));
  const J::Light copy = J::Light::cast(cloner().clone(lamp_, "lamp copy", database_));
  ASSERT_TRUE(copy.valid());
  EXPECT_FLOAT_EQ(copy.radius(), 7.0f);
  EXPECT_EQ(Maths::Color4b(copy.color()).value(), 0xFF00FF00u);
  EXPECT_TRUE(J::Database::find(copy) == database_);
  EXPECT_TRUE(log_->errors->lines.empty());

  // The name was taken by the successful clone above, so the same call now has to be refused. The
  // next refusal uses the free name "lamp 3", which leaves the group's type as the only reason.
  EXPECT_FALSE(cloner().clone(lamp_, "lamp copy", database_).valid());
  EXPECT_TRUE(log_->errorMentions("Can't clone light - a light called 'lamp copy' already exists"));
  EXPECT_FALSE(cloner().clone(group("viewpoint"), "lamp 3", database_).valid());
  EXPECT_TRUE(log_->errorMentions("Can't clone object 'viewpoint' - it is not a light."));
  EXPECT_FALSE(J::Light::find("lamp 3").valid()) << "nothing made";
  // The two earlier refusals left their messages in the log; they are cleared so that the
  // emptiness check below speaks for the invalid source alone.
  log_->clear();
  EXPECT_FALSE(cloner().clone(J::Object(), "lamp 4", database_).valid());
  EXPECT_TRUE(log_->errors->lines.empty()) << "an invalid source is refused silently";
}

TEST_F(LightObjects, TheSnapshotWritesWhatDiffersBeyondTheToleranceAndMovesTheBoxesOnlyForTheReach) {
  using Values = JEditor::LightData::Values;
  // The two flags are separate because a write need not move a box: the radius and the outer angle
  // decide how far the light reaches, whereas the inner angle, the intensities and the colour
  // change only how it looks inside that reach.
  struct Case {
    const char* what;
    std::function<void(Values&)> change;
    bool written;
    bool boxes;
  };
  const Case cases[] = {
      {"nothing", [](Values&) {}, false, false},
      {"radius by the tolerance", [](Values& v) { v.radius += 0.0009f; }, false, false},
      {"radius beyond it", [](Values& v) { v.radius += 0.5f; }, true, true},
      {"outer angle", [](Values& v) { v.maxAngle += 0.25f; }, true, true},
      {"inner angle", [](Values& v) { v.minAngle += 0.25f; }, true, false},
      {"intensity at the origin", [](Values& v) { v.intensityO += 1.0f; }, true, false},
      {"intensity at the radius", [](Values& v) { v.intensityR -= 0.25f; }, true, false},
      {"colour bytes", [](Values& v) { v.colour = Maths::Color4b(0xFF102030u); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lamp keeps what earlier cases wrote, so each case reads it anew, once to change and once
    // to compare with. The changes are relative to those readings or, for the colour, a fixed
    // value.
    JEditor::LightData snapshot;
    snapshot.read(lamp_, false);
    JEditor::LightData before;
    before.read(lamp_, false);
    c.change(snapshot.values());
    EXPECT_EQ(snapshot.equals(before), !c.written);
    // A new spy for each case starts its count at 0, and it is made before the write so that a
    // signal sent during the call is caught.
    QSignalSpy changes(tool(), &JEditor::JData::objectChanged);
    EXPECT_EQ(snapshot.write(lamp_, false), c.written);
    EXPECT_EQ(changes.count(), c.boxes ? 1 : 0) << "the lamp's one instance told of its box";
    JEditor::LightData after;
    after.read(lamp_, false);
    // This holds for the unwritten cases too: the radius raised by 0.0009 stays out of the light,
    // yet the reading still equals the snapshot because equality uses the same tolerance. For the
    // same reason a second write finds nothing to do.
    EXPECT_TRUE(after.equals(snapshot));
    EXPECT_FALSE(snapshot.write(lamp_, false)) << "nothing left to write";
  }
}

// The channels differ by 0.0005, about 0.13 of a byte step, and come to the same bytes: 127.5 and
// 127.63 both give 128, 63.75 and 63.88 give 64, 191.25 and 191.38 give 191. Writing the first
// snapshot over the second colour therefore changes nothing.
TEST_F(LightObjects, ColoursCompareAsTheirBytes) {
  lamp_.setColor(Vec3(0.5f, 0.25f, 0.75f));
  JEditor::LightData first;
  first.read(lamp_, false);
  lamp_.setColor(Vec3(0.5005f, 0.2505f, 0.7505f));
  JEditor::LightData second;
  second.read(lamp_, false);
  EXPECT_EQ(first.values().colour.value(), second.values().colour.value());
  EXPECT_TRUE(first.equals(second));
  EXPECT_FALSE(first.write(lamp_, false)) << "the same bytes: nothing to write";
}

TEST_F(LightObjects, UnderAGroupANewLightIsAnInstanceOfALightTheUserPicks) {
  EXPECT_TRUE(creator().canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(creator().canCreateUnder(J::Zone::classType()));
  EXPECT_EQ(creator().createPrefix(J::Group::classType()), "instance of ");
  // The answer is registered before createObject runs, since the form opens inside that call. It
  // names the instance and picks the light that the instance will show.
  prompter_->answerForm([](QDialog& form) {
    form.findChild<NamePR*>("namePR_")->findChild<QLineEdit*>("edtName_")->setText("lamp again");
    QComboBox* geoms = form.findChild<ClassCombo*>("comboGeom_")->findChild<QComboBox*>("combo_");
    const int index = geoms->findText("lamp");
    geoms->setCurrentIndex(index);
    // setCurrentIndex does not emit activated or textActivated, which Qt keeps for a choice made
    // by the user, so both are emitted by hand to let the form take the pick.
    emit geoms->activated(index);
    emit geoms->textActivated("lamp");
    form.accept();
    return int(QDialog::Accepted);
  });
  const J::Instance made = J::Instance::cast(creator().createObject(J::Object(), group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_TRUE(made.geom() == lamp_);
  EXPECT_TRUE(made.group() == group("viewpoint"));

  // With a source object and no parent the call copies the light itself instead of making an
  // instance. A name already in use is typed first and then replaced, and the form's own result is
  // returned, so the form has to accept the final name by itself.
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>("edtName_")->setText("lamp");
    form.findChild<QLineEdit*>("edtName_")->setText("desk lamp");
    form.accept();
    return form.result();
  });
  lamp_.setRadius(3.0f);
  const J::Light copy = J::Light::cast(creator().createObject(lamp_, J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(nameOf(copy), "desk lamp");
  EXPECT_FLOAT_EQ(copy.radius(), 3.0f);
}

// The box is half transparent (alpha 0x80) in the light's colour and can be hit by intersection
// tests, while the cage cannot. The cage is compared by identity with the preferences' mesh, which
// shows that the marker uses the shared one and not a copy.
TEST_F(LightObjects, AMarkedLightShowsABoxInItsColourInsideTheSharedCage) {
  const J::Instance shown = instance("lamp");
  lamp_.setColor(Vec3(1.0f, 0.0f, 0.0f));
  marks().visualise(true, 0, lamp_, shown);
  JEditor::LightVisualiser* marker = markerOf(lamp_, shown);
  ASSERT_NE(marker, nullptr);
  const J::Mesh box = marker->boxMesh();
  ASSERT_TRUE(box.valid());
  EXPECT_FALSE(box.isPersistent());
  EXPECT_TRUE(box.intersectable());
  EXPECT_EQ(Maths::Color4b(marker->boxShader().diffuseColor()).value(), 0x80FF0000u);
  EXPECT_EQ(Maths::Color4b(marker->boxShader().emissiveColor()).value(), 0x80FF0000u);
  EXPECT_TRUE(marker->shownCage() == prefs_->cage(false));
  EXPECT_FALSE(prefs_->cage(false).intersectable());
  // This is half the box's edge: at a scene scale of 1 the box runs from -0.025 to 0.025 on the
  // axes checked.
  const float s = 0.025f * marks().sceneScale();
  EXPECT_NEAR(box.box().max.x, s, 1e-4f);
  EXPECT_NEAR(box.box().min.y, -s, 1e-4f);
  ASSERT_TRUE(marker->markerGroup().valid());
  EXPECT_TRUE(marker->markerGroup().parent() == group("viewpoint"));
  EXPECT_EQ(marker->markerGroup().instances().size(), 2u) << "the box and the cage";

  // The second argument selects the cage: 0 gave the inactive one above and 1 gives the active
  // one. The two must be different meshes, as each carries its own uniform colour, read here from
  // the shader of its first triangle.
  marks().visualise(true, 1, lamp_, shown);
  JEditor::LightVisualiser* active = dynamic_cast<JEditor::LightVisualiser*>(
      marks().findVisualiser(JEditor::InstancedGeomVisualisee(lamp_, shown)).get());
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(active->shownCage() == prefs_->cage(true)) << "the active object's cage";
  EXPECT_FALSE(prefs_->cage(true) == prefs_->cage(false));
  EXPECT_TRUE(J::TriangleIterator(prefs_->cage(true).triangles()).shader() ==
              JEditor::VisHelpers::uniformShader(Maths::Color4b(0xFFFF00FFu)));
  EXPECT_TRUE(J::TriangleIterator(prefs_->cage(false).triangles()).shader() ==
              JEditor::VisHelpers::uniformShader(Maths::Color4b(0xFFCC66FFu)));
}

TEST_F(LightObjects, ALightsBoxFollowsItsColourAndTheOthersStay) {
  const auto [other, otherShown] = secondLight();
  marks().visualise(true, 0, lamp_, instance("lamp"));
  marks().visualise(true, 0, other, otherShown);
  JEditor::LightVisualiser* marker = markerOf(lamp_, instance("lamp"));
  JEditor::LightVisualiser* otherMarker = markerOf(other, otherShown);
  ASSERT_TRUE(marker && otherMarker);
  EXPECT_EQ(Maths::Color4b(marker->boxShader().diffuseColor()).value(), 0x80FFFFFFu);
  lamp_.setColor(Vec3(0.0f, 1.0f, 0.0f));
  // The colour was set directly on the light, so the tool is then told of the change, and the
  // marker is checked after that call. Both the diffuse and the emissive colour have to follow,
  // while the blue light's box keeps its own.
  tool()->onObjectChanged(lamp_);
  EXPECT_EQ(Maths::Color4b(marker->boxShader().diffuseColor()).value(), 0x8000FF00u);
  EXPECT_EQ(Maths::Color4b(marker->boxShader().emissiveColor()).value(), 0x8000FF00u);
  EXPECT_EQ(Maths::Color4b(otherMarker->boxShader().diffuseColor()).value(), 0x800000FFu);
}

TEST_F(LightObjects, ACageChangeRebuildsTheSharedCagesOnceAndEveryBox) {
  const auto [other, otherShown] = secondLight();
  marks().visualise(true, 0, lamp_, instance("lamp"));
  marks().visualise(true, 0, other, otherShown);
  JEditor::LightVisualiser* markers[] = {markerOf(lamp_, instance("lamp")), markerOf(other, otherShown)};
  ASSERT_TRUE(markers[0] && markers[1]);
  // These handles to the old cage, boxes and shaders are taken before the change, because
  // afterwards the markers give out only the new ones. valid() turning false on them shows that
  // the old objects were destroyed rather than left behind.
  const J::Mesh oldCage = prefs_->cage(false);
  const J::Mesh oldBoxes[] = {markers[0]->boxMesh(), markers[1]->boxMesh()};
  const J::Shader oldShaders[] = {markers[0]->boxShader(), markers[1]->boxShader()};
  const int builds = prefs_->cageBuilds();
  QSignalSpy going(prefs_, &JEditor::LightVis::cagesGoing);
  QSignalSpy sized(prefs_, &JEditor::LightVis::cageSizeChanged);
  QSignalSpy changed(prefs_, &JEditor::PrefsPageBuilder::changed);
  invoke("setCageSize", 5);
  EXPECT_EQ(going.count(), 1);
  EXPECT_EQ(sized.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(prefs_->cageBuilds(), builds + 1) << "once for every marker";
  EXPECT_FALSE(oldCage.valid());
  // Cage size 5 enlarges the box three times over size 0, so at a scene scale of 1 half the edge
  // grows from 0.025 to 0.075.
  const float s = 0.025f * 3.0f * marks().sceneScale();
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(oldBoxes[index].valid()) << "the old box mesh destroyed";
    EXPECT_FALSE(oldShaders[index].valid()) << "and its shader";
    EXPECT_NEAR(markers[index]->boxMesh().box().max.x, s, 1e-4f);
    EXPECT_TRUE(markers[index]->shownCage() == prefs_->cage(false));
    const J::List placed = markers[index]->markerGroup().instances();
    ASSERT_EQ(placed.size(), 2u) << "no marker of the old cage left";
    // An instance left over from the destroyed cage would have no valid geometry, so this catches
    // a stale one even where the count is right.
    for (unsigned int at = 0; at < placed.size(); ++at) EXPECT_TRUE(J::Instance::cast(placed.at(at)).geom().valid());
  }
  const J::Mesh sizedCage = prefs_->cage(false);
  invoke("setCageThickness", -3);
  EXPECT_EQ(going.count(), 2);
  EXPECT_FALSE(sizedCage.valid());
  EXPECT_TRUE(markers[0]->shownCage() == prefs_->cage(false));
  EXPECT_EQ(markers[0]->markerGroup().instances().size(), 2u);
}

TEST_F(LightObjects, AStoredBagChangesOnlyItsKeysAndTellsNoEdit) {
  // Set before the spy exists, so its own change signal is not counted. The bag below has no
  // thickness key, and the 2 must survive the read.
  invoke("setCageThickness", 2);
  QSignalSpy changed(prefs_, &JEditor::PrefsPageBuilder::changed);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setInt("CageSize", -4);
  prefs_->read(bag);
  EXPECT_EQ(prefs_->cageSize(), -4);
  EXPECT_EQ(prefs_->cageThickness(), 2);
  EXPECT_EQ(prefs_->lvcColor(0).value(), 0xFFCC66FFu);
  EXPECT_EQ(prefs_->lvcColor(1).value(), 0xFFFF00FFu);
  EXPECT_EQ(changed.count(), 0);
  QString text;
  prefs_->write()->getString("LVCNormalCage", text);
  // The colour is stored as decimal text, here 4291585791. That is above the largest signed 32-bit
  // value, so it has to be parsed as unsigned.
  EXPECT_EQ(text.toUInt(), 0xFFCC66FFu);
}

TEST_F(LightObjects, ThePageKeepsAnEditedColourAcrossTheComboAndAppliesBoth) {
  const Utils::Ref<JEditor::PrefsPage> page = prefs_->createPage();
  EXPECT_EQ(page->title(), "Light Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/lightvispref.html");
  QWidget* widget = page->widget();
  auto* combo = widget->findChild<QComboBox*>("comboColorType_");
  auto* picker = widget->findChild<RGBAPicker*>("rgbaColor_");
  auto* size = widget->findChild<QSlider*>("sliderCageSize_");
  auto* sizeNumber = widget->findChild<QLabel*>("lblNumCageSize_");
  ASSERT_TRUE(combo && picker && size && sizeNumber);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Inactive Cage");
  EXPECT_EQ(combo->itemText(1), "Active Cage");
  EXPECT_EQ(size->minimum(), -10);
  EXPECT_EQ(size->maximum(), 10);
  EXPECT_EQ(picker->value().value(), 0xFFCC66FFu);
  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(1);
  // As setCurrentIndex alone does not emit activated, the signal is sent by hand; it is what makes
  // the page keep the picker's colour for the old entry and load the new one.
  emit combo->activated(1);
  EXPECT_EQ(picker->value().value(), 0xFFFF00FFu);
  picker->setValue(Maths::Color4b(0xFF445566u));
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  EXPECT_EQ(picker->value().value(), 0xFF112233u) << "the edited normal colour kept";
  size->setValue(10);
  EXPECT_EQ(sizeNumber->text(), "10");
  EXPECT_EQ(prefs_->cageSize(), 0) << "nothing before the page applies";
  // The page edits its own copy of the settings. Size and both colours reach the preferences
  // together here, including the colour whose combo entry is not the one showing.
  page->apply();
  EXPECT_EQ(prefs_->cageSize(), 10);
  EXPECT_EQ(prefs_->lvcColor(0).value(), 0xFF112233u);
  EXPECT_EQ(prefs_->lvcColor(1).value(), 0xFF445566u);
}

TEST_F(LightObjects, ALightDeletedWhileMarkedTakesItsMarkersFirst) {
  const J::Instance shown = instance("lamp");
  marks().visualise(true, 0, lamp_, shown);
  JEditor::LightVisualiser* marker = markerOf(lamp_, shown);
  ASSERT_NE(marker, nullptr);
  // The handles are copied while the marker lives, since the marker pointer cannot be used after
  // the deletion that they are there to check.
  const J::Mesh box = marker->boxMesh();
  const J::Shader shader = marker->boxShader();
  const J::Group markerGroup = marker->markerGroup();
  Utils::Vector<J::Object> affected;
  QString reason;
  ASSERT_TRUE(creator().canDestroy(lamp_, affected, reason));
  ASSERT_EQ(affected.count(), 1u);
  EXPECT_TRUE(affected[0] == shown);
  // Starting from true makes the test fail if the signal for the light never arrives, not only if
  // the marker is still found when it does.
  bool markedAsItWent = true;
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&](const J::Object& object, bool created) {
    if (!created && object == lamp_) markedAsItWent = static_cast<bool>(marks().findVisualiser(lamp_, shown));
  });
  ASSERT_TRUE(tool()->deleteObject(lamp_, 0, 0));
  EXPECT_FALSE(markedAsItWent) << "the marks go before the light is announced gone";
  EXPECT_FALSE(J::Light::find("lamp").valid());
  EXPECT_FALSE(marks().findVisualiser(lamp_, shown));
  EXPECT_FALSE(box.valid()) << "the box mesh destroyed with its marker";
  EXPECT_FALSE(shader.valid()) << "and its shader";
  EXPECT_FALSE(markerGroup.valid());
  EXPECT_EQ(transientChildren(group("viewpoint")), 0);
  // A late change notice for the deleted light must pass without an error in the log. The streamed
  // front() below is evaluated only when the expectation fails, so it is never called on an empty
  // list.
  tool()->onObjectChanged(lamp_);
  EXPECT_TRUE(log_->errors->lines.empty()) << log_->errors->lines.front();
}

}  // namespace
}  // namespace JDataTest
