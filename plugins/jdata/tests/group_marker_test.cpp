// The marker of a marked group over the sample scene: one registered instance of the shared marker mesh under
// an inner group below the group, held resident while shown, out of the scene while a Save All writes (the
// data shell finds nothing of it in the file) and back after; unmarking, the active mark, the preferences'
// rebuilds, and the group deleted, destroyed unannounced or its project closed while it is marked.
#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

#include <vector>

#include "jejwidgets/controller.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

// What the editor hangs under a group to show it.
struct Marker {
  J::Group outer;
  J::Group inner;
  J::Instance instance;
  J::Mesh mesh;
};

// The groups below the group that are in no database, depth first.
std::vector<J::Group> shownBelow(const J::Group& group) {
  std::vector<J::Group> shown;
  const J::List below = group.children(1);
  for (unsigned int index = 0; index < below.size(); ++index) {
    const J::Group each = J::Group::cast(below.at(index));
    if (!each.isPersistent()) shown.push_back(each);
  }
  return shown;
}

Marker markerOf(const J::Group& group) {
  Marker marker;
  const std::vector<J::Group> shown = shownBelow(group);
  if (shown.size() != 2) return marker;
  marker.outer = shown[0];
  marker.inner = shown[1];
  const J::List instances = marker.inner.instances();
  if (instances.size() == 1) marker.instance = J::Instance::cast(instances.at(0));
  marker.mesh = J::Mesh::cast(marker.instance.geom());
  return marker;
}

// The engine keeps mesh positions on a grid of this step.
constexpr float kGrid = 0.001f;

// The half size of the marker's box and the shader of its first triangle.
float halfSizeOf(const Marker& marker) { return marker.instance.box().max.x; }
J::Shader shaderOf(const Marker& marker) { return marker.mesh.triangles().shader(); }

// A destroyed object of no database lives on unlinked while a handle holds it: the handles of the test
// find every link cut.
bool gone(const Marker& marker) {
  return !marker.outer.parent().valid() && marker.outer.children().size() == 0 && !marker.inner.parent().valid() &&
         marker.inner.instances().size() == 0 && !marker.instance.group().valid() && !marker.instance.geom().valid();
}

class GroupMarker : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    marks_ = dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager());
    ASSERT_NE(marks_, nullptr);
    // The plug-in's own page, not the copy linked into the tests.
    prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Group");
    ASSERT_NE(prefs_, nullptr);
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
  }

  // Triggers the entry of the group row's context menu.
  static void trigger(const J::Group& group, const char* text) {
    JEditor::JObjectItemBuilder* groups = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
    ASSERT_NE(groups, nullptr);
    const Utils::Ref<JEditor::TreeItem> item = groups->createConceptItem(group);
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << "no entry " << text;
  }

  void readPrefs(const char* key, const char* text) {
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString(key, text);
    prefs_->read(bag);
  }

  Utils::Ref<JEditor::Visualiser> visualiserOf(const J::Group& group) { return marks_->findVisualiser(group); }
  bool registered(const Marker& marker) {
    const Utils::Ref<JEditor::Visualiser> shown = visualiserOf(marker.instance.group().parent().parent());
    return shown && marks_->visualiser(marker.instance).get() == shown.get();
  }

  J::Database database_;
  JEditor::VisManagerImpl* marks_ = nullptr;
  JEditor::PrefsPageBuilder* prefs_ = nullptr;
};

TEST_F(GroupMarker, MarkShowsOneRegisteredInstanceThatASaveLeavesOutAndUnmarkRemovesAll) {
  J::Group plinth = group("plinth");
  const unsigned int ownChildren = plinth.children(1).size();
  trigger(plinth, "Mark");
  const Marker marker = markerOf(plinth);
  ASSERT_TRUE(marker.instance.valid()) << shownBelow(plinth).size() << " groups in no database below the plinth";
  EXPECT_EQ(marker.outer.parent(), plinth);
  EXPECT_EQ(marker.inner.parent(), marker.outer);
  EXPECT_FALSE(marker.instance.isPersistent());
  EXPECT_FALSE(marker.mesh.isPersistent());
  EXPECT_TRUE(marker.mesh.intersectable());
  EXPECT_EQ(visualiserOf(plinth)->type(), 0u);
  EXPECT_TRUE(registered(marker)) << "pointer events on it reach the plinth's visualiser";
  EXPECT_NEAR(halfSizeOf(marker), 0.0075f, kGrid) << "the base half size at scale 1";
  EXPECT_EQ(shaderOf(marker), JEditor::VisHelpers::uniformShader(Maths::Color4b(0xffffff00u)));
  EXPECT_TRUE(plinth.heldResident());

  // A change of the plinth's own, so that Save All writes the file.
  ASSERT_EQ(plinth.setPosition(plinth.position() + Maths::Vec3<float>(0.5f, 0.0f, 0.0f)), 0u);
  tool()->markChanged(plinth);
  std::vector<size_t> shownWhileSaving;
  const QMetaObject::Connection watch = QObject::connect(
      &files(), &JEditor::FileManager::saveUnplugData, [&] { shownWhileSaving.push_back(shownBelow(plinth).size()); });
  ASSERT_TRUE(files().saveAll());
  QObject::disconnect(watch);
  EXPECT_EQ(shownWhileSaving, std::vector<size_t>{0}) << "out of the scene while saved";
  EXPECT_EQ(markerOf(plinth).instance, marker.instance) << "back after";
  EXPECT_TRUE(registered(marker));

  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QByteArray document = bytesOf(path("saved.jml"));
  const QByteArray sample = bytesOf(QString(SAMPLE_SCENE));
  for (const char* element : {"<Group", "<Instance", "<Mesh", "<Shader"}) {
    EXPECT_EQ(document.count(element), sample.count(element)) << element;
  }

  trigger(plinth, "Unmark");
  EXPECT_EQ(visualiserOf(plinth), nullptr);
  EXPECT_TRUE(gone(marker)) << "the groups and the instance";
  EXPECT_EQ(marks_->visualiser(marker.instance), nullptr);
  EXPECT_EQ(plinth.children(1).size(), ownChildren);
  EXPECT_FALSE(plinth.heldResident());
}

TEST_F(GroupMarker, TheActiveMarkTakesTheMarkersPlaceAndItsEndBringsTheMarkerBack) {
  const J::Group plinth = group("plinth");
  JEditor::Controller* controller = JEditor::getController();
  ASSERT_NE(controller, nullptr);
  trigger(plinth, "Mark");
  const Marker marker = markerOf(plinth);
  ASSERT_TRUE(marker.instance.valid());

  controller->setActiveGroup(plinth);
  ASSERT_NE(visualiserOf(plinth), nullptr);
  EXPECT_EQ(visualiserOf(plinth)->type(), 1u);
  EXPECT_TRUE(gone(marker)) << "no marker under the active group";
  EXPECT_EQ(marks_->visualiser(marker.instance), nullptr);
  EXPECT_TRUE(plinth.heldResident()) << "still held, though the marker let go of it after the tripod took it";

  controller->setActiveGroup(J::Group());
  ASSERT_NE(visualiserOf(plinth), nullptr);
  EXPECT_EQ(visualiserOf(plinth)->type(), 0u);
  const Marker again = markerOf(plinth);
  EXPECT_TRUE(again.instance.valid());
  EXPECT_TRUE(registered(again));
  EXPECT_TRUE(plinth.heldResident());
}

TEST_F(GroupMarker, AMarkedGroupBelowAnUnmarkedOneStaysResident) {
  J::Group plinth = group("plinth");
  J::Group shelf = J::Group::create("shelf", plinth, database_);
  ASSERT_TRUE(shelf.valid());
  marks_->visualise(true, 0, plinth, false, false, false);
  marks_->visualise(true, 0, shelf, false, false, false);
  marks_->visualise(false, 0, plinth, false, false, false);
  EXPECT_FALSE(plinth.heldResident());
  EXPECT_TRUE(shelf.heldResident());
  EXPECT_TRUE(markerOf(shelf).instance.valid());
}

// The zone's cage holds the zone's root as the markers hold their groups: a save takes the cage out and puts it
// back, and neither that nor unmarking the zone lets the marked group below go.
TEST_F(GroupMarker, AMarkedGroupInAMarkedZoneStaysResidentThroughASaveAndTheZonesUnmark) {
  J::Group plinth = group("plinth");
  marks_->visualise(true, 0, zone("hall"), false, false);
  marks_->visualise(true, 0, plinth, false, false, false);
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(plinth.heldResident()) << "after the save";
  marks_->visualise(false, 0, zone("hall"), false, false);
  EXPECT_TRUE(plinth.heldResident()) << "after the zone's unmark";
  EXPECT_TRUE(markerOf(plinth).instance.valid());
}

TEST_F(GroupMarker, AMarkerPreferenceRebuildsTheSharedMeshOnceAndEveryMarker) {
  const J::Group marked[] = {group("plinth"), group("doorway")};
  for (const J::Group& each : marked) marks_->visualise(true, 0, each, false, false, false);
  const struct {
    const char* key;
    const char* text;
    bool rebuilt;
    float halfSize;
    unsigned int colour;
  } cases[] = {
      {"MarkerSize", "5", true, 0.0075f * 3.0f, 0xffffff00u},
      {"MarkerColor", "4278190335", true, 0.0075f * 3.0f, 0xff0000ffu},
      {"MarkerColor", "4278190335", false, 0.0075f * 3.0f, 0xff0000ffu},
      {"TripodLength", "4", false, 0.0075f * 3.0f, 0xff0000ffu},
      {"MarkerSize", "-10", true, 0.0075f * 0.2f, 0xff0000ffu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    const Marker before = markerOf(marked[0]);
    readPrefs(c.key, c.text);
    const Marker first = markerOf(marked[0]);
    const Marker second = markerOf(marked[1]);
    ASSERT_TRUE(first.instance.valid() && second.instance.valid());
    EXPECT_EQ(first.mesh, second.mesh) << "one mesh for every marker";
    EXPECT_EQ(first.mesh == before.mesh, !c.rebuilt);
    EXPECT_EQ(first.instance == before.instance, !c.rebuilt);
    EXPECT_EQ(!before.instance.group().valid(), c.rebuilt) << "the old instance destroyed";
    EXPECT_NEAR(halfSizeOf(first), c.halfSize, kGrid);
    EXPECT_EQ(shaderOf(first), JEditor::VisHelpers::uniformShader(Maths::Color4b(c.colour)));
    EXPECT_TRUE(registered(first) && registered(second));
  }

  // The project's scene scale rebuilds them too.
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  const Marker before = markerOf(marked[0]);
  scale->setScale(20.0f);
  const Marker first = markerOf(marked[0]);
  EXPECT_NE(first.mesh, before.mesh);
  EXPECT_EQ(first.mesh, markerOf(marked[1]).mesh);
  EXPECT_NEAR(halfSizeOf(first), 20.0f * 0.0075f * 0.2f, kGrid);
}

TEST_F(GroupMarker, AMarkedGroupDeletedTakesItsMarkerAndItsUndoBringsBackOnlyTheGroup) {
  J::Group plinth = group("plinth");
  const unsigned int ownChildren = plinth.children(1).size();
  trigger(plinth, "Mark");
  const Marker marker = markerOf(plinth);
  ASSERT_TRUE(marker.instance.valid());
  prompter_->answerForm([](QDialog& form) {
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(plinth, "Delete");
  ASSERT_FALSE(group("plinth").valid());
  EXPECT_TRUE(gone(marker));
  EXPECT_EQ(marks_->entryCount(), 0);

  JEditor::Manager::instance()->historyManager()->undo();
  plinth = group("plinth");
  ASSERT_TRUE(plinth.valid());
  EXPECT_EQ(plinth.children(1).size(), ownChildren) << "nothing of the marker made again";
  EXPECT_TRUE(shownBelow(plinth).empty());
  EXPECT_EQ(visualiserOf(plinth), nullptr);
}

TEST_F(GroupMarker, AGroupDestroyedUnannouncedAndTheProjectClosedLeaveNothingShown) {
  J::Group plinth = group("plinth");
  const J::Group doorway = group("doorway");
  marks_->visualise(true, 0, plinth, false, false, false);
  marks_->visualise(true, 0, doorway, false, false, false);
  const Marker onPlinth = markerOf(plinth);
  const Marker onDoorway = markerOf(doorway);
  ASSERT_TRUE(onPlinth.instance.valid() && onDoorway.instance.valid());

  // The engine takes the group's subtree with it; its visualiser stays until the project closes.
  ASSERT_EQ(plinth.destroy(), 0u);
  EXPECT_TRUE(gone(onPlinth));
  EXPECT_FALSE(gone(onDoorway));
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(gone(onDoorway)) << "made in no database, so only the visualiser's going destroys them";
  EXPECT_EQ(marks_->entryCount(), 0);
}

}  // namespace
}  // namespace JDataTest
