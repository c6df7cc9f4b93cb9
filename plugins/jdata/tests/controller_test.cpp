// The controller: the type-1 marks that follow the active group and instance and go with a destroyed object
// or a closed project; the coordinate system and mode with their signals and tool bar; the menu's entries in
// their three cases with the holder an open menu keeps, and what it makes at the pick announced once in one
// undo step; and the helpers that ask which way faces the camera.
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <cmath>

#include "control/controller_impl.h"
#include "control/controller_menu.h"
#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/tree_item.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jserver/camera.h"
#include "menu_entries.h"
#include "scene_tree_support.h"
#include "vis/facing.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

// Entries that tell which form the controller called, for an object or for a pick.
class TestMenuBuilder : public JEditor::ControllerMenuItemBuilder {
 public:
  QString name() override { return QStringLiteral("vesk/test/menu"); }
  // The expected lists below hold no "Component" entry, so a menu that took this form would show
  // it at once.
  Utils::Ref<JEditor::RefHolder> createComponentMenuItems(const J::Instance&, Com::Unknown*, QMenu* menu) override {
    menu->addAction(QStringLiteral("Component"));
    return {};
  }
  // The text carries both names, so exchanged arguments would show: a marker for the zone hall hit
  // at the instance lamp must read "Object hall picked lamp".
  Utils::Ref<JEditor::RefHolder> createObjectMenuItems(const J::Instance& picked, const J::Object& object,
                                                       QMenu* menu) override {
    menu->addAction(QStringLiteral("Object %1 picked %2").arg(nameOf(object), nameOf(picked)));
    // The holder takes a reference on `kept`, so the count of `kept` tells the tests whether some
    // menu's holder is still alive.
    return JEditor::RefHolder::create(kept.get());
  }
  Utils::Ref<JEditor::RefHolder> createPickMenuItems(const J::RayInfo& pick, QMenu* menu) override {
    // The ending shows what the ray said: a default pick, with nothing hit, gives "Pick miss".
    menu->addAction(QStringLiteral("Pick %1").arg(pick.hit ? "hit" : "miss"));
    return JEditor::RefHolder::create(kept.get());
  }
  static QString nameOf(const J::Object& object) {
    return QString::fromUtf8(static_cast<const char*>(object.name()));
  }

  Utils::Ref<Utils::Object> kept{new Utils::Object};
};

// A class that makes objects at a pick point.
class PickPointBuilder : public JEditor::JObjectItemBuilder, public JEditor::JOIBCreateAtPickPoint {
 public:
  QString name() override { return QStringLiteral("JtTestPickPoint"); }
  QString label() override { return QStringLiteral("Beacon"); }
  unsigned int classType() override { return 0x7e57u; }
  // The tests only look for this builder's entry in the lists and never trigger it, so an invalid
  // object is enough here.
  J::Object createAtPickPoint(const J::RayInfo&, const J::Group&) override { return {}; }
  // The prefix goes between the verb and the label: "Create ", then "Test ", then "Beacon" gives
  // the expected "Create Test Beacon".
  QString pickPointPrefix() override { return QStringLiteral("Test "); }
};

// Makes a group with a second one in it at the pick, announcing both as the builders do.
class PairPickBuilder : public JEditor::JObjectItemBuilder, public JEditor::JOIBCreateAtPickPoint {
 public:
  QString name() override { return QStringLiteral("JtTestPair"); }
  QString label() override { return QStringLiteral("Pair"); }
  unsigned int classType() override { return 0x7e58u; }
  // The pick and the group are ignored: the outer group always goes under plinth and the inner one
  // in the outer, both in plinth's database, so a default pick will do.
  J::Object createAtPickPoint(const J::RayInfo&, const J::Group&) override {
    const J::Group plinth = J::Group::find("plinth");
    const J::Group outer = J::Group::create("outer", plinth, J::Database::find(plinth));
    const J::Group inner = J::Group::create("inner", outer, J::Database::find(plinth));
    // Both groups ask for undo. The menu must gather the two into one step, and must not announce
    // the returned group a second time.
    for (const J::Group& made : {outer, inner}) JEditor::getJData()->objectCreated(made, true);
    // Only the outer group is handed back; the caller can learn of the inner one only through its
    // announcement.
    return outer;
  }
};

// Child items that instances offer, made from the pick menu.
class ChildBuilder : public JEditor::JChildItemBuilder {
 public:
  QString name() override { return QStringLiteral("vesk/test/child"); }
  Utils::Vector<Utils::Ref<JEditor::TreeItem>> children(const J::Object&) override { return {}; }
  bool hasChildren(const J::Object&) override { return false; }
  QString label() override { return QStringLiteral("Tag"); }
  // Only instances are accepted. That is why "Create Tag" is listed for the crate but neither for
  // a pick that hit nothing nor for the zone behind a marker.
  bool acceptsClass(unsigned int classType) override { return classType == J::Instance::classType(); }
  Utils::Ref<JEditor::TreeItem> createAtPick(const J::RayInfo&, const J::Group&) override { return {}; }
  Utils::Ref<JEditor::TreeItem> createOn(const J::Object&, int, int) override { return {}; }
  bool canCreate() override { return true; }
};

// Opens the sample project for each test and reaches behind the public interfaces to the
// controller and mark manager in use, so that marks and the open menu can be read directly. The
// builders are members, so they live as long as the test that registers them.
class ControllerTest : public SceneTree {
 protected:
  void SetUp() override {
    // A fatal failure inside the base set-up returns from that function only; the wrapper makes
    // this one stop as well.
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base set-up also returns from there only. Going on would open a project in an
    // editor that was not set up.
    if (IsSkipped()) return;
    ASSERT_TRUE(openSample().valid());
    // The casts give null when another implementation is installed, which the assertions below
    // report before a test can use the pointer.
    controller_ = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
    marks_ = dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager());
    ASSERT_NE(controller_, nullptr);
    ASSERT_NE(marks_, nullptr);
  }

  // Called by the tests that want these entries and not by SetUp, because each registered builder
  // lengthens the menus whose exact lists are compared.
  void registerBuilders() {
    JEditor::PluginManager& plugins = *JEditor::Manager::instance()->pluginManager();
    plugins.registerBuilder(&menuBuilder_);
    plugins.registerBuilder(&pickPoint_);
    plugins.registerBuilder(&child_);
  }

  // The lookup uses a visualisee made on the spot, so marks are found by the object shown and not
  // by the address of the visualisee that set them. An unmarked object gives 0.
  int groupMarks(const char* name) { return marks_->marks(JEditor::GroupVisualisee(group(name))); }
  int instanceMarks(const char* name) { return marks_->marks(JEditor::InstanceVisualisee(instance(name))); }

  JEditor::ControllerImpl* controller_ = nullptr;
  JEditor::VisManagerImpl* marks_ = nullptr;
  TestMenuBuilder menuBuilder_;
  PickPointBuilder pickPoint_;
  ChildBuilder child_;
};

// The marks are separate bits, so one object can carry both: an active group with a mark of its
// own reads `kActive | kOrdinary`.
constexpr int kActive = JEditor::VisManagerImpl::kActiveMark;
constexpr int kOrdinary = JEditor::VisManagerImpl::kOrdinaryMark;

TEST_F(ControllerTest, TheActiveMarksFollowTheActiveGroupAndInstanceAndGoWithThem) {
  controller_->setActiveGroup(group("plinth"));
  controller_->setActiveObject(instance("crate"));
  EXPECT_EQ(controller_->activeGroup(), group("plinth"));
  EXPECT_EQ(groupMarks("plinth"), kActive);
  EXPECT_EQ(instanceMarks("crate"), kActive);

  // Viewpoint gets an ordinary mark before it becomes active, so the later steps can show that the
  // active mark is added and removed without touching it.
  marks_->visualise(true, 0, group("viewpoint"), false, false, false);
  controller_->setActiveGroup(group("viewpoint"));
  EXPECT_EQ(groupMarks("plinth"), 0) << "the former active group is unmarked";
  EXPECT_EQ(groupMarks("viewpoint"), kActive | kOrdinary);
  // Clearing takes away one bit only: viewpoint goes from `kActive | kOrdinary` back to
  // `kOrdinary`.
  controller_->setActiveGroup(J::Group());
  EXPECT_FALSE(controller_->activeGroup().valid()) << "an invalid handle clears";
  EXPECT_EQ(groupMarks("viewpoint"), kOrdinary) << "its own mark stays";

  // The signal is sent by hand with the flag false, as for an object about to be destroyed. The
  // crate itself still exists, so its marks can be looked up afterwards.
  emit tool()->objectLifetime(instance("crate"), false);
  EXPECT_FALSE(controller_->activeObject().valid()) << "an object about to go is no longer active";
  EXPECT_EQ(instanceMarks("crate"), 0);

  // Both are set again, since the steps above cleared them; otherwise the checks after the close
  // would prove nothing.
  controller_->setActiveGroup(group("plinth"));
  controller_->setActiveObject(instance("lamp"));
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(controller_->activeGroup().valid());
  EXPECT_FALSE(controller_->activeObject().valid());
  // Viewpoint's ordinary mark was never taken off above, so a count of zero shows that the close
  // drops every kind of mark and not just the active ones.
  EXPECT_EQ(marks_->entryCount(), 0);
}

TEST_F(ControllerTest, TheSystemAndModeAreChosenOnTheToolBarAndSignalledOnChangeOnly) {
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  auto* bar = window->findChild<QToolBar*>(QStringLiteral("ControllerToolbar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->windowTitle(), "Controller");
  QStringList texts;
  // A separator is written as "-" to keep its place in the list. The indices used below count it:
  // Camera is 2 and Rotate is 5.
  for (QAction* action : bar->actions()) texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(texts, QStringList({"World", "Local", "Camera", "-", "Move", "Rotate"}));
  // The signal counts below depend on this starting state; if Rotate were already chosen,
  // triggering it would signal nothing.
  EXPECT_EQ(controller_->coordinateSystem(), JEditor::Controller::World);
  EXPECT_EQ(controller_->manipMode(), JEditor::Controller::Move);

  QSignalSpy systems(controller_, &JEditor::Controller::coordinateSystemChanged);
  QSignalSpy modes(controller_, &JEditor::Controller::manipModeChanged);
  // Camera is triggered twice, and the second time changes nothing. With the later change to Local
  // that makes two system signals, not three.
  bar->actions().at(2)->trigger();
  bar->actions().at(2)->trigger();
  bar->actions().at(5)->trigger();
  controller_->setCoordinateSystem(JEditor::Controller::Local);
  EXPECT_TRUE(bar->actions().at(1)->isChecked()) << "the tool bar follows";
  // Rotate was already chosen on the tool bar, so this call must stay silent and the mode signal
  // count stays at one.
  controller_->setManipMode(JEditor::Controller::Rotate);
  ASSERT_EQ(systems.count(), 2);
  EXPECT_EQ(systems.at(0).at(0).value<JEditor::Controller::Coordinate>(), JEditor::Controller::Camera);
  EXPECT_EQ(systems.at(1).at(0).value<JEditor::Controller::Coordinate>(), JEditor::Controller::Local);
  ASSERT_EQ(modes.count(), 1);
  EXPECT_EQ(controller_->manipMode(), JEditor::Controller::Rotate);
}

TEST_F(ControllerTest, TheMenuListsItsEntriesInOrderForAnObjectAMarkerAndAPick) {
  registerBuilders();
  JEditor::MenuPick onCrate;
  // The ray is filled in by hand, so the menu can be tested without a camera or a drawn scene.
  onCrate.ray.hit = true;
  onCrate.ray.instance = instance("crate");
  onCrate.object = JEditor::pickedObject(onCrate.ray);
  EXPECT_EQ(onCrate.object, instance("crate")) << "no marker: the instance hit";
  {
    QMenu menu;
    // The holder is kept in a variable because entries are triggered below, and it owns what the
    // builders' entries need.
    const Utils::Ref<JEditor::RefHolder> holder = JEditor::fillControllerMenu(menu, onCrate, *controller_);
    // The first three entries act on the object and the rest create. "Create Tag" is there because
    // the crate is an instance. The last entry comes from the builder's pick form, as the picked
    // object is the very instance hit.
    EXPECT_EQ(entries(menu),
              QStringList({"Properties", "Mark", "Set Active", "Create Instance", "Create Camera",
                           "Create ClusterInstance", "Create instance of FxSourceCuboid", "Create instance of Light",
                           "Create Microphone", "Create Group", "Create instance of Region", "Create instance of Sound",
                           "Create Test Beacon", "Create Tag", "Pick hit"}));
    // One reference belongs to the test builder itself, so anything above one comes from the
    // holder.
    EXPECT_GT(menuBuilder_.kept->refCount(), 1u) << "the holder keeps what the builders' entries need";
    menu.actions().at(1)->trigger();
    EXPECT_EQ(instanceMarks("crate"), kOrdinary);
    // Set Active on an instance also makes its group active: the crate lies in plinth, and nothing
    // else in this test chose that group.
    menu.actions().at(2)->trigger();
    EXPECT_EQ(controller_->activeObject(), instance("crate"));
    EXPECT_EQ(controller_->activeGroup(), group("plinth"));
  }
  {
    QMenu menu;
    // The crate still has the mark set in the block above, and a menu built now must offer to
    // remove it. The holder can be dropped because no entry is triggered.
    JEditor::fillControllerMenu(menu, onCrate, *controller_);
    EXPECT_EQ(entries(menu).at(1), "Unmark");
  }

  JEditor::MenuPick miss;
  QMenu pickMenu;
  JEditor::fillControllerMenu(pickMenu, miss, *controller_);
  // Without an object there is nothing to show, mark or make active, and no instance to take a
  // tag, so those entries are missing. The creation entries and the builder's pick form remain.
  EXPECT_EQ(entries(pickMenu), QStringList({"Create Instance", "Create Camera", "Create ClusterInstance",
                                            "Create instance of FxSourceCuboid", "Create instance of Light",
                                            "Create Microphone", "Create Group", "Create instance of Region",
                                            "Create instance of Sound", "Create Test Beacon", "Pick miss"}));

  // A marker's registered object stands for the marker's visualisee: the zone of a zone marker.
  struct ZoneMarker : public JEditor::VisualiserImpl {
    explicit ZoneMarker(JEditor::Visualisee* shown) : VisualiserImpl(0, shown) {}
  };
  const Utils::Ref<JEditor::ZoneVisualisee> hall(new JEditor::ZoneVisualisee(zone("hall")));
  const Utils::Ref<ZoneMarker> marker(new ZoneMarker(hall.get()));
  // From here a hit on the lamp counts as a hit on the marker, so `pickedObject` gives what the
  // marker shows and not the lamp.
  marks_->registerObject(instance("lamp"), marker.get());
  JEditor::MenuPick onMarker;
  onMarker.ray.hit = true;
  onMarker.ray.instance = instance("lamp");
  onMarker.object = JEditor::pickedObject(onMarker.ray);
  EXPECT_EQ(onMarker.object, zone("hall"));
  QMenu markerMenu;
  JEditor::fillControllerMenu(markerMenu, onMarker, *controller_);
  // The object is now the zone while the instance hit is the lamp. As the two differ, the
  // builder's object form is called with both, and the tag entry is gone because a zone is not an
  // instance.
  EXPECT_EQ(entries(markerMenu),
            QStringList({"Properties", "Mark", "Set Active", "Create Instance", "Create Camera",
                         "Create ClusterInstance", "Create instance of FxSourceCuboid", "Create instance of Light",
                         "Create Microphone", "Create Group", "Create instance of Region", "Create instance of Sound",
                         "Create Test Beacon", "Object hall picked lamp"}));
  // Taken out while the marker is still alive, so the manager is not left with a marker that ends
  // with this test.
  marks_->unregisterObject(instance("lamp"), marker.get());
}

TEST_F(ControllerTest, WhatTheMenuMakesAtThePickIsAnnouncedOnceAndIsOneUndoStep) {
  // Declared before the menu and therefore destroyed after it, so the menu's entries never outlive
  // the builder they call.
  PairPickBuilder pairs;
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&pairs);
  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  // The check below is against this count, so steps already in the history do not matter.
  const int steps = history.undoCount();
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);
  QMenu menu;
  JEditor::fillControllerMenu(menu, JEditor::MenuPick(), *controller_);
  // The entry is found by its text, as its position depends on which builders are registered.
  for (QAction* action : menu.actions()) {
    if (action->text() == "Create Pair") action->trigger();
  }
  // The builder announces outer and inner itself. If the menu announced the returned outer group
  // again, the count would be three.
  EXPECT_EQ(lifetime.count(), 2) << "each group once";
  ASSERT_EQ(history.undoCount(), steps + 1);
  EXPECT_EQ(history.undoItem(0)->undoText(), "Create Pair");
  // One undo must remove both groups, though only the outer one was returned to the menu.
  history.undo();
  EXPECT_FALSE(group("outer").valid());
  EXPECT_FALSE(group("inner").valid());
}

// The group builder's creation entry is on every menu, so that no pick opens an empty one.
TEST_F(ControllerTest, AShownMenuKeepsItsHolderWhileOpen) {
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&menuBuilder_);
  // The baseline for the holder's reference: the count must be one higher while the menu is open
  // and back here once it is deleted.
  const unsigned int before = menuBuilder_.kept->refCount();
  // The call returns while the menu is still open, which lets the next lines inspect it.
  controller_->showMenu(JEditor::MenuPick());
  ASSERT_NE(controller_->openMenu(), nullptr);
  EXPECT_EQ(entries(*controller_->openMenu()),
            QStringList({"Create Instance", "Create Camera", "Create ClusterInstance",
                         "Create instance of FxSourceCuboid", "Create instance of Light", "Create Microphone",
                         "Create Group", "Create instance of Region", "Create instance of Sound", "Pick miss"}));
  EXPECT_EQ(menuBuilder_.kept->refCount(), before + 1);
  // Hiding the menu only schedules its deletion. Qt handles such deletions in an event loop, which
  // does not run here, so the next line delivers them by force; a null receiver means those of all
  // objects.
  controller_->openMenu()->hide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(controller_->openMenu(), nullptr);
  EXPECT_EQ(menuBuilder_.kept->refCount(), before) << "dropped once the menu has gone";
}

struct FrontCase {
  Maths::Vec3<float> view;
  Maths::Vec3<float> normal;
  bool front;
};

TEST(FacingHelpers, AFaceIsFrontFacingWhenItsNormalMeetsTheViewBelowMinusATenth) {
  // The products of view and normal are, in order, -1, 1, 0, -0.0999, -0.11 and -0.5. Only values
  // below -0.1 count as front, so the fourth case just fails and the fifth just passes.
  const FrontCase cases[] = {
      {{0, 0, 1}, {0, 0, -1}, true},     {{0, 0, 1}, {0, 0, 1}, false},
      {{0, 0, 1}, {1, 0, 0}, false},     {{0, 0, 1}, {0, 0.995f, -0.0999f}, false},
      {{0, 0, 1}, {0, 0.99f, -0.11f}, true}, {{1, 0, 0}, {-0.5f, 0.5f, 0}, true},
  };
  for (const FrontCase& at : cases) {
    EXPECT_EQ(JEditor::isFrontFacing(at.view, at.normal), at.front)
        << at.normal.x << " " << at.normal.y << " " << at.normal.z;
  }
}

TEST_F(ControllerTest, GroupsContainTheInstancesOfTheirSubtreeAndTheCameraFacingAxesAreFound) {
  struct Case {
    J::Object object;
    J::Instance instance;
    bool contains;
  };
  const J::Group hallRoot = zone("hall").root();
  // The crate lies in plinth, which lies below the hall's root, so both contain it. An instance
  // contains nothing, not even itself, and an invalid handle on either side gives false.
  const Case cases[] = {
      {group("plinth"), instance("crate"), true},  {hallRoot, instance("crate"), true},
      {group("viewpoint"), instance("crate"), false}, {instance("crate"), instance("crate"), false},
      {J::Group(), instance("crate"), false},       {group("plinth"), J::Instance(), false},
  };
  for (const Case& at : cases) EXPECT_EQ(JEditor::groupContains(at.object, at.instance), at.contains);

  const Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
  JEditor::Screen* screen = JEditor::getScreen();
  ASSERT_TRUE(cameras && screen);
  // A fixed size makes the pointer ray below repeatable.
  screen->setSize(160, 120);
  cameras->setCamera(J::Camera::find("camera"), true, false);
  // A few rounds of the event loop let queued work run before the screen is asked for its camera
  // layer.
  for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
  JEditor::HJeCameraLayer layer = screen->cameraLayer();
  ASSERT_TRUE(layer);
  Maths::Vec3<float> eye;
  Maths::Vec3<float> through;
  layer->getPointerRay(Maths::Vec2<float>(0, 0), eye, through);
  // Adding plinth's position brings the centre into the coordinates of the hall's root, the same
  // ones the ray's eye is compared in. A plain sum is enough only while no rotation lies between
  // the two.
  const Maths::Vec3<float> crate = instance("crate").box().centre() + group("plinth").position(hallRoot);
  Maths::Matrix3f axes;
  axes.setIdentity();
  // The direction from the crate to the eye faces the camera, and the opposite one must not.
  EXPECT_TRUE(JEditor::isFacingCamera(layer.get(), crate, eye - crate));
  EXPECT_FALSE(JEditor::isFacingCamera(layer.get(), crate, crate - eye));
  // The camera looks at the crate along z: across x only z faces it, across z nothing does.
  const Maths::Vec3<float> towards = eye - crate;
  // The candidates for an axis are the other two, taken modulo 3: for axis 2 they are 0 and 1.
  // `best` is the larger cosine between such an axis, in either direction, and the line to the
  // camera.
  for (unsigned int axis = 0; axis < 3; ++axis) {
    float best = 0.0f;
    for (unsigned int other = 1; other <= 2; ++other) {
      best = std::max(best, std::fabs(towards[(axis + other) % 3]) / towards.modulus());
    }
    Maths::Vec3<float> normal(0, 0, 0);
    const bool found = JEditor::pickCameraFacingAxis(layer.get(), axis, crate, axes, normal);
    EXPECT_EQ(found, best > 0.0f) << axis;
    if (!found) continue;
    EXPECT_EQ(normal[axis], 0.0f) << "never along the axis itself";
    // The sign is checked too: a normal on the right axis but turned away from the camera would
    // give minus `best`.
    EXPECT_NEAR(dot(normal, towards) / towards.modulus(), best, 1e-5) << "the one facing the camera most";
  }
  // Guards the set-up: the loop's expectations are meant for a camera that looks mainly along z.
  EXPECT_GT(std::fabs(towards.z), std::fabs(towards.x));
  // The nines would show if a refused call wrote to the result. One call has no layer, the other
  // an axis outside 0 to 2.
  Maths::Vec3<float> untouched(9, 9, 9);
  EXPECT_FALSE(JEditor::pickCameraFacingAxis(nullptr, 0, crate, axes, untouched));
  EXPECT_FALSE(JEditor::pickCameraFacingAxis(layer.get(), 3, crate, axes, untouched));
  EXPECT_EQ(untouched.x, 9.0f);
}

}  // namespace
}  // namespace JDataTest
