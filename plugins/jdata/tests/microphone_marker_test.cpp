// The microphone markers over the sample scene: the shared meshes' foot, stand and head at scene scale 1;
// a colour stored before any mark makes no mesh; each mark shows the shared mesh of its colour through an
// instance of its own in a group under the microphone's group; a colour change makes both meshes and every
// marker again; a save takes the markers out and puts them back under the microphone's group; the bag's three
// keys; and the page, one colour at a time, applied whole.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <cmath>
#include <map>
#include <vector>

#include "common/residency_holds.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/property_bag.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/box.h"
#include "jserver/mesh.h"
#include "jserver/sound_instance.h"
#include "microphone/mike_vis.h"
#include "microphone/mike_visualiser.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Looks at the first triangle only, where a fresh iterator stands, so the mesh must not be empty.
J::Shader shaderOf(const J::Mesh& mesh) { return mesh.triangles().shader(); }
// The tests compare shaders by handle, which relies on uniformShader giving the same shader again
// for the same colour.
J::Shader shaderOf(unsigned int colour) { return JEditor::VisHelpers::uniformShader(Maths::Color4b(colour)); }

// The box around the corners of the mesh's triangles [first, first + count), in drawing order.
Maths::Box3f boxOfTriangles(const J::Mesh& mesh, unsigned int first, unsigned int count) {
  // A triangle names wedges, and a wedge names a vertex, so a corner's position takes two lookups.
  // Both tables are keyed by the iterators' own indices and filled before the triangles are
  // walked.
  std::map<unsigned int, Maths::Vec3<float>> positions;
  for (J::VertexIterator at = mesh.vertices(); at.valid(); at.next()) positions[at.index()] = at.vertex();
  std::map<unsigned int, unsigned int> vertexOfWedge;
  for (J::WedgeIterator at = mesh.wedges(); at.valid(); at.next()) vertexOfWedge[at.index()] = at.vertex();
  Maths::Box3f box;
  unsigned int place = 0;
  for (J::TriangleIterator at = mesh.triangles(); at.valid(); at.next(), ++place) {
    // The place is counted in drawing order from zero: first 12 with count 12 keeps triangles 12
    // to 23. A range beyond the last triangle would leave the box empty.
    if (place < first || place >= first + count) continue;
    for (unsigned int corner = 0; corner < 3; ++corner) box.add(positions[vertexOfWedge[at.wedge(corner)]]);
  }
  return box;
}

// The mesh keeps its positions to a thousandth.
void expectBox(const Maths::Box3f& box, const Maths::Box3f& wanted) {
  // Rounding to a thousandth moves a coordinate by up to 0.0005, as with a head side at 0.0125,
  // and the rest of the tolerance is margin for float error.
  const float tolerance = 0.0006f;
  EXPECT_NEAR(box.min.x, wanted.min.x, tolerance);
  EXPECT_NEAR(box.min.y, wanted.min.y, tolerance);
  EXPECT_NEAR(box.min.z, wanted.min.z, tolerance);
  EXPECT_NEAR(box.max.x, wanted.max.x, tolerance);
  EXPECT_NEAR(box.max.y, wanted.max.y, tolerance);
  EXPECT_NEAR(box.max.z, wanted.max.z, tolerance);
}

// Markers are made directly by markerOf and kept alive in markers_, while their colours and size
// come from the one MikeVis object that all markers share. Its settings outlast a test, so they
// are reset on both sides of each.
class MicrophoneMarkers : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    const J::Database database = openSample();
    ASSERT_TRUE(database.valid());
    // Reading without a bag restores the default size and colours, whatever a test before this one
    // left.
    prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    ear_ = J::Microphone::create("ear", group("viewpoint"), database);
    ASSERT_TRUE(ear_.valid());
  }
  void TearDown() override {
    // The markers go before the settings are reset and the scene is closed, so that neither step
    // finds a marker still using the shared meshes or the microphone's group.
    markers_.clear();
    // TearDown also runs after a skipped or failed SetUp, when the settings object may not be
    // there.
    if (prefs()) prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  static JEditor::MikeVis* prefs() { return JEditor::mikeVis(); }
  JEditor::MikeVisualiser& markerOf(const J::Microphone& shown, JEditor::VisType type = 0) {
    Utils::Ref<JEditor::InstanceVisualisee> visualisee(new JEditor::InstanceVisualisee(shown));
    // The vector holds references to objects on the heap, so the returned marker stays where it is
    // when later calls make the vector grow. It is good until markers_ is cleared.
    markers_.emplace_back(new JEditor::MikeVisualiser(type, visualisee.get()));
    return *markers_.back();
  }

  J::Microphone ear_;
  std::vector<Utils::Ref<JEditor::MikeVisualiser>> markers_;
};

TEST_F(MicrophoneMarkers, TheMeshIsACrossedFootAStandAndAHeadSizedByTheSceneScale) {
  prefs()->setMvcColor(JEditor::kMikeActive, Maths::Color4b(0xFF00FF00u));
  // This has to be checked before the first markerOf call, since a marker needs the meshes and
  // brings them into being.
  EXPECT_FALSE(prefs()->hasMeshes()) << "a colour stored before any mark makes no mesh";
  EXPECT_EQ(prefs()->colour(JEditor::kMikeActive).value(), 0xFF00FF00u);

  ASSERT_FLOAT_EQ(prefs()->markerScale(), 0.005f) << "scene scale 1, step 0";
  const J::Mesh mesh = markerOf(ear_).geometry();
  ASSERT_TRUE(mesh.valid());
  // Four parts of 12 triangles give 48, and the part checks below rely on their order: foot rods
  // at 0 and 12, stand at 24, head at 36.
  ASSERT_EQ(mesh.triangleCount(), 48u) << "two foot rods, the stand and the head, 12 triangles each";
  // A rod of radius r about a horizontal diagonal reaches r/√2 beyond its ends across and r above and below.
  const float r = 0.005f;
  // With r = 0.005 this is about 0.0035, so the foot reaches about 0.0535 from the centre along x
  // and z.
  const float across = r / std::sqrt(2.0f);
  const Maths::Box3f foot(-0.05f - across, -r, -0.05f - across, 0.05f + across, r, 0.05f + across);
  {
    SCOPED_TRACE("the foot's first rod");
    expectBox(boxOfTriangles(mesh, 0, 12), foot);
  }
  {
    SCOPED_TRACE("the foot's second rod");
    // The second rod lies along the other diagonal, and its box is the same as the first one's;
    // the check therefore covers size and place but not which diagonal a rod follows.
    expectBox(boxOfTriangles(mesh, 12, 12), foot);
  }
  {
    SCOPED_TRACE("the stand");
    // The stand starts at the foot's middle height and ends at 0.15, exactly where the head
    // begins.
    expectBox(boxOfTriangles(mesh, 24, 12), Maths::Box3f(-r, 0.0f, -r, r, 0.15f, r));
  }
  {
    SCOPED_TRACE("the head");
    // The head is 0.025 wide and 0.05 high, which puts the top of the whole marker at 0.2. The
    // size test further down builds on that number.
    expectBox(boxOfTriangles(mesh, 36, 12), Maths::Box3f(-0.0125f, 0.15f, -0.0125f, 0.0125f, 0.2f, 0.0125f));
  }
}

TEST_F(MicrophoneMarkers, EachMarkShowsTheMeshOfItsColourUnderTheMicrophonesGroup) {
  struct Case {
    JEditor::VisType type;
    bool active;
    unsigned int colour;
  };
  // Type 0 selects the inactive mesh and type 1 the active one, and each is checked against its
  // default colour.
  for (const Case& c : {Case{0, false, 0xC00000C0u}, Case{1, true, 0xC00000FFu}}) {
    SCOPED_TRACE(c.type);
    const JEditor::MikeVisualiser& marker = markerOf(ear_, c.type);
    ASSERT_TRUE(marker.marker().valid());
    EXPECT_EQ(marker.geometry(), prefs()->mesh(c.active)) << "the shared mesh";
    EXPECT_EQ(shaderOf(marker.geometry()), shaderOf(c.colour));
    EXPECT_TRUE(marker.geometry().intersectable());
    EXPECT_EQ(marker.marker().geom(), marker.geometry());
    EXPECT_EQ(marker.marker().group(), marker.markerGroup());
    EXPECT_EQ(marker.markerGroup().parent(), ear_.group());
    // Neither the marker nor its group may be persistent, since both hang under a group that
    // belongs to a stored file.
    EXPECT_FALSE(marker.marker().isPersistent() || marker.markerGroup().isPersistent());
    EXPECT_TRUE(JEditor::getVisManager()->visualiser(marker.marker()).get() == &marker) << "picks reach it";
    // A living marker keeps one hold on the microphone's group and gives it back when it goes, as
    // the zero at the end of the loop checks.
    EXPECT_EQ(JEditor::ResidencyHolds::holders(ear_.group()), 1);
    // A handle of its own, because the marker reference dangles once markers_ is cleared in the
    // next line.
    const J::Group markerGroup = marker.markerGroup();
    markers_.clear();
    EXPECT_FALSE(markerGroup.valid());
    EXPECT_EQ(JEditor::ResidencyHolds::holders(ear_.group()), 0);
  }
}

TEST_F(MicrophoneMarkers, TwoMicrophonesShareTheMeshesAndAColourChangeLeavesNoOldInstance) {
  const J::Microphone other = J::Microphone::create("other ear", group("plinth"), J::Database::find(ear_));
  JEditor::MikeVisualiser& first = markerOf(ear_);
  JEditor::MikeVisualiser& second = markerOf(other);
  // A third marker with the active colour, so that the rebuild below is seen on markers of both
  // meshes.
  JEditor::MikeVisualiser& active = markerOf(other, 1);
  EXPECT_EQ(first.geometry(), second.geometry()) << "one shared mesh";
  // Handles to the present meshes and instances are kept, because after the change the markers
  // only give out the new ones.
  const J::Mesh oldActive = prefs()->mesh(true);
  const J::Mesh oldInactive = prefs()->mesh(false);
  const J::Instance oldInstances[] = {first.marker(), second.marker(), active.marker()};
  QSignalSpy colours(prefs(), &JEditor::MikeVis::mvcColorChanged);
  QSignalSpy changed(prefs(), &JEditor::MikeVis::changed);
  // Only the inactive colour is set, yet both meshes are replaced, so the active marker also has
  // to pick up a new mesh although its colour stays the same.
  prefs()->setMvcColor(JEditor::kMikeInactive, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(colours.size(), 1);
  EXPECT_EQ(changed.size(), 1) << "a change the user made";
  EXPECT_FALSE(oldActive.valid() || oldInactive.valid()) << "both meshes made again";
  for (const J::Instance& old : oldInstances) {
    EXPECT_FALSE(old.valid()) << "no old instance survives";
    // The entry that leads from an instance to its visualiser must go with the instance, or picks
    // could still be led through a dead one.
    EXPECT_FALSE(JEditor::getVisManager()->visualiser(old)) << "and none is remembered";
  }
  // The markers themselves are the same objects as before; only the mesh, instance and group
  // behind them were made anew, so the old references can still be asked.
  EXPECT_EQ(first.geometry(), prefs()->mesh(false));
  EXPECT_EQ(second.geometry(), prefs()->mesh(false));
  EXPECT_EQ(active.geometry(), prefs()->mesh(true));
  EXPECT_EQ(shaderOf(first.geometry()), shaderOf(0xFF00FF00u));
  EXPECT_EQ(shaderOf(active.geometry()), shaderOf(0xC00000FFu));
  EXPECT_TRUE(JEditor::getVisManager()->visualiser(second.marker()).get() == &second);
  EXPECT_EQ(second.markerGroup().parent(), other.group());

  // Setting the colour already in use must return early: the signal count stays at one and the
  // mesh handle stays valid, so no marker is rebuilt for nothing.
  const J::Mesh rebuilt = prefs()->mesh(false);
  prefs()->setMvcColor(JEditor::kMikeInactive, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(colours.size(), 1) << "the same colour changes nothing";
  EXPECT_TRUE(rebuilt.valid());
  QSignalSpy sizes(prefs(), &JEditor::MikeVis::markerSizeChanged);
  prefs()->setMarkerSize(10);
  EXPECT_EQ(sizes.size(), 1);
  EXPECT_FALSE(rebuilt.valid());
  // At step 0 the head's top is at 0.2; step 10 makes the marker five times as large, which puts
  // it at 1.0.
  EXPECT_NEAR(first.geometry().box().max.y, 0.2f * 5.0f, 1e-4f) << "five times as big";
}

TEST_F(MicrophoneMarkers, UnplugAndReplugKeepTheMarkerGroupUnderTheMicrophonesGroup) {
  JEditor::MikeVisualiser& marker = markerOf(ear_);
  const J::Instance shown = marker.marker();
  // Unplugging only takes the marker's group from under the microphone's group. The instance
  // inside is kept, so replugging restores the same one and does not build another.
  marker.unplug();
  EXPECT_FALSE(marker.markerGroup().parent().valid());
  marker.replug();
  EXPECT_EQ(marker.markerGroup().parent(), ear_.group());
  EXPECT_EQ(marker.marker(), shown) << "the same marker";

  // This mark goes through the manager, so the lookup below yields the visualiser made by the
  // registered builder and not the one made by hand above.
  JEditor::getVisManager()->visualise(true, 0, ear_);
  const auto* marked =
      dynamic_cast<const JEditor::MikeVisualiser*>(JEditor::getVisManager()->findVisualiser(ear_).get());
  ASSERT_NE(marked, nullptr) << "the builder's visualiser";
  ASSERT_TRUE(files().saveAll());
  // After the save the group must hang in its old place again, which shows that the manager's
  // marker was put back once the file was written.
  EXPECT_EQ(marked->markerGroup().parent(), ear_.group());
  EXPECT_TRUE(marked->marker().valid());
}

TEST_F(MicrophoneMarkers, TheBagHoldsTheThreeKeysAndReadsThemBack) {
  EXPECT_EQ(prefs()->name(), "Core/Visualisation/Microphone");
  prefs()->setMarkerSize(3);
  prefs()->setMvcColor(JEditor::kMikeInactive, Maths::Color4b(0x80112233u));
  const Utils::Ref<JEditor::PropertyBag> bag = prefs()->write();
  QStringList keys;
  for (Utils::Ref<JEditor::PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    keys.append(entry->key());
  }
  EXPECT_EQ(keys, (QStringList{"MVCActive", "MVCInactive", "MarkerSize"})) << "in the bag's listing order";
  // The settings are put back to their defaults before the bag is read; otherwise the values would
  // be right already and the reading would prove nothing.
  prefs()->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(prefs()->markerSize(), 0);
  EXPECT_EQ(prefs()->colour(0).value(), 0xC00000C0u);
  // The spy starts after the reset, so it counts only what reading the bag emits.
  QSignalSpy changed(prefs(), &JEditor::MikeVis::changed);
  prefs()->read(bag);
  EXPECT_EQ(prefs()->markerSize(), 3);
  EXPECT_EQ(prefs()->colour(0).value(), 0x80112233u);
  // This colour was never set, so the bag carried its default and reading leaves it as it was.
  EXPECT_EQ(prefs()->colour(1).value(), 0xC00000FFu);
  EXPECT_EQ(changed.size(), 0) << "reading is no change of the user's";
}

TEST_F(MicrophoneMarkers, ThePageShowsOneColourAtATimeAndAppliesBoth) {
  // The marker exists before the page is used, so the last check can show that applying reaches
  // markers already on display.
  JEditor::MikeVisualiser& marker = markerOf(ear_);
  const Utils::Ref<JEditor::PrefsPage> page = prefs()->createPage();
  EXPECT_EQ(page->title(), QStringLiteral("Microphone Visualisation"));
  EXPECT_EQ(page->helpFile(), QStringLiteral("J_Data/microphonevispref.html"));
  QWidget* widget = page->widget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->objectName(), QStringLiteral("MikeVisWidget"));
  auto* slider = widget->findChild<QSlider*>(QStringLiteral("sliderMarkerSize_"));
  auto* number = widget->findChild<QLabel*>(QStringLiteral("lblNumMarkerSize_"));
  auto* label = widget->findChild<QLabel*>(QStringLiteral("TextLabel3_3_2"));
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  ASSERT_TRUE(slider && number && label && combo && picker);
  EXPECT_EQ(label->text(), QStringLiteral("Marker Size:"));
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(number->text(), QStringLiteral("0"));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Inactive"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Active"));
  EXPECT_EQ(picker->value().value(), 0xC00000C0u);

  // One picker serves both colours, so the page has to keep this edit itself while the combo moves
  // on to the other colour.
  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(1);
  // Sent by hand, since setCurrentIndex does not make Qt emit activated; the page then loads the
  // active colour into the picker.
  emit combo->activated(1);
  EXPECT_EQ(picker->value().value(), 0xC00000FFu);
  picker->setValue(Maths::Color4b(0xFF445566u));
  slider->setValue(-4);
  EXPECT_EQ(number->text(), QStringLiteral("-4"));
  EXPECT_EQ(prefs()->colour(0).value(), 0xC00000C0u) << "nothing is taken before apply";
  // Apply takes the size and both colours together: the inactive edit kept aside by the page and
  // the active one still in the picker.
  page->apply();
  EXPECT_EQ(prefs()->markerSize(), -4);
  EXPECT_EQ(prefs()->colour(0).value(), 0xFF112233u);
  EXPECT_EQ(prefs()->colour(1).value(), 0xFF445566u);
  // The marker is asked for its mesh anew, because the mesh it showed before apply has been
  // replaced.
  EXPECT_EQ(shaderOf(marker.geometry()), shaderOf(0xFF112233u)) << "the marker shows the applied colour";
}

}  // namespace
}  // namespace JDataTest
