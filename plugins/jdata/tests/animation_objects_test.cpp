// Animations in the scene-data tree over the sample database: the "Animations" node lists the stored
// animations, each with its segments, kept over a repopulate; the rows' and the node's menus; segment rows
// read-only in a read-only file; and the animation entries of the tree's and the 3-D screen's menus by a
// table of cases: a group three levels below a heart, a hierarchy without a bundle, objects only in memory,
// a shader named like an animation, cluster instances, a marker, and a component with the animated face.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include "anim_support.h"
#include "control/controller_impl.h"
#include "control/controller_menu.h"
#include "jcom/com_object.h"
#include "jejwidgets/animated_component.h"
#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "jserver/camera_layer.h"
#include "jserver/cluster_instance.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Written in the form menuTexts gives, submenu entries in brackets, so a case compares an entry
// together with its whole submenu.
const QString kPlinthMenu = QStringLiteral("Animate Geometry plinth>(Play, Play backwards, Advanced...)");
const QString kLinksMenu = QStringLiteral("Animate Cluster links>(Play, Play backwards, Advanced...)");
const QString kCrateEntry = QStringLiteral("Animate Shader CRATE diffuse texture");

// The row must be a tree node that carries an item; rows found through the scene tree are passed
// here.
JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

QStringList menuOf(JEditor::TreeItem& item) {
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
  return menuTexts(menu);
}

// The animation entries of a menu, without separators.
QStringList animationEntries(const QMenu& menu) {
  QStringList found;
  for (const QString& text : menuTexts(menu)) {
    // A submenu's text starts with its own title, so the prefix test keeps it along with plain
    // entries; the order of the menu is kept too.
    if (text.startsWith(QStringLiteral("Animate "))) found.append(text);
  }
  return found;
}

// A component that animates a group and a few objects besides.
class TestAnimated : public Com::ComObject<JEditor::AnimatedComponent> {
 public:
  Com::Result setGroup(const J::Group& group) override {
    group_ = group;
    return Com::kOk;
  }
  J::Group group() override { return group_; }
  Com::Result addObject(const J::Object& object) override {
    // Refusing an invalid object keeps the list to real ones, so an invalid result from object()
    // means the index is past the end.
    if (!object.valid()) return Com::kInvalidArgument;
    objects_.push_back(object);
    return Com::kOk;
  }
  unsigned int objectCount() override { return static_cast<unsigned int>(objects_.size()); }
  J::Object object(unsigned int index) override { return index < objects_.size() ? objects_[index] : J::Object(); }

 private:
  J::Group group_;
  std::vector<J::Object> objects_;
};

// A component of another face only.
class TestOther : public Com::ComObject<JEditor::AnimatedComponent> {
 public:
  // The class derives from the animated interface yet answers for the base interface alone, so a
  // caller that asks properly is turned away. The out pointer is cleared on refusal, as COM
  // callers expect.
  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override {
    if (interfaceId == Com::Unknown::iid) return ComObject::queryInterface(interfaceId, out);
    *out = nullptr;
    return Com::kNoInterface;
  }
  Com::Result setGroup(const J::Group&) override { return Com::kFail; }
  J::Group group() override { return {}; }
  Com::Result addObject(const J::Object&) override { return Com::kFail; }
  unsigned int objectCount() override { return 0; }
  J::Object object(unsigned int) override { return {}; }
};

// Starts from the bare sample, to which each test adds what it needs. The menu tests share one
// larger scene, built after the sample is open because it looks up the plinth, the doorway and
// their positions by name.
class AnimationObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
  }

  // The plinth's hierarchy animated three levels deep, with two cluster instances in it (one animated), an
  // animation named after the crate's shader and one named after the doorway, which has no bundle.
  void makeAnimatedScene() {
    animatePlinth(database_);
    J::Group parent = group("plinth");
    // Each new group becomes the parent of the next, which gives plinth, tier1, tier2, tier3 in
    // one line of descent.
    for (const char* name : {"tier1", "tier2", "tier3"}) parent = J::Group::create(name, parent, database_);
    const J::Cluster chain = J::Cluster::create("chain", database_);
    // Two instances of one cluster differ only in name, so an entry offered for "links" and not
    // for "still links" must come from the animation's name, not from the cluster.
    ASSERT_TRUE(J::ClusterInstance::create("links", chain, group("tier1"), database_).valid());
    ASSERT_TRUE(J::ClusterInstance::create("still links", chain, group("tier1"), database_).valid());
    slideAnimation("links", Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 0, 0), 1.0f, database_);
    slideAnimation("CRATE", Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(0.5f, 0, 0), 1.0f, database_);
    // With a matching name but no bundle, the doorway shows that a name alone does not make a
    // group an animation heart.
    slideAnimation("doorway", group("doorway").position(), Maths::Vec3<float>(1, 0, 0), 1.0f, database_);
    // The objects were made through the run time and not by the editor, so the tool is told of the
    // change before rows are looked up.
    tool()->onObjectLifetime(J::Object(), true);
  }

  J::Database database_;
};

TEST_F(AnimationObjects, TheAnimationsNodeListsTheStoredAnimationsEachWithItsSegments) {
  animatePlinth(database_);
  ASSERT_TRUE(J::Animation::create("still", database_).valid());
  // The leading underscores mark this one as internal; it is stored like the others but must not
  // get a row.
  slideAnimation("__inner", Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 0, 0), 1.0f, database_);

  QTreeWidgetItem* node = row("J Data/Reusable assets/Animations");
  ASSERT_NE(node, nullptr);
  JEditor::TreeItem& warehouse = itemOf(node);
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QStringLiteral("JtAnimation"));
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(warehouse.pixmap(), builder->pixmap());
  EXPECT_EQ(warehouse.toolTip(), "All Animations. Expand to see individual animations.");
  // The builder reports engine objects only, so the segment rows checked below have to come from
  // the animation's tree item.
  EXPECT_EQ(builder->children(J::Animation::find("plinth")).count(), 0u) << "segments are no engine objects";
  EXPECT_TRUE(builder->detailText(J::Animation::find("plinth")).isNull());
  EXPECT_TRUE(warehouse.expandable());
  EXPECT_TRUE(warehouse.rebuildOnOpen());
  EXPECT_FALSE(warehouse.readOnly());
  EXPECT_EQ(childTexts(node), (QStringList{"plinth", "still"})) << "no internal animation";

  QTreeWidgetItem* plinth = row("J Data/Reusable assets/Animations/plinth");
  ASSERT_NE(plinth, nullptr);
  EXPECT_EQ(plinth->text(1), "Animation");
  EXPECT_EQ(itemOf(plinth).pixmap(), builder->pixmap());
  EXPECT_EQ(childTexts(plinth), (QStringList{"away", "back"}));
  QTreeWidgetItem* away = plinth->child(0);
  EXPECT_EQ(away->text(1), "Animation Segment");
  EXPECT_EQ(itemOf(away).toolTip(), "Animation segment.");
  EXPECT_FALSE(itemOf(away).expandable());
  // Checked for null first, since a missing picture would also differ from the builder's and pass
  // the next check.
  ASSERT_NE(itemOf(away).pixmap(), nullptr);
  EXPECT_NE(itemOf(away).pixmap(), builder->pixmap()) << "a picture of its own";
  EXPECT_FALSE(itemOf(away).readOnly());

  QTreeWidgetItem* still = row("J Data/Reusable assets/Animations/still");
  ASSERT_NE(still, nullptr);
  EXPECT_TRUE(itemOf(still).expandable()) << "expandable with no segments";
  EXPECT_EQ(still->childCount(), 0);

  // A new segment adds a row; the rows of the segments there stay.
  QTreeWidgetItem* back = plinth->child(1);
  // "again" sorts before "away", so the two old rows move from places 0 and 1 to 1 and 2.
  // Comparing the row pointers proves they were kept and not made anew, which matters to a
  // selection held on them.
  J::Animation::find("plinth").addSegment("again", 0.5f, 1.5f);
  ASSERT_EQ(J::Animation::find("plinth").segmentCount(), 3u);
  itemOf(plinth).populate();
  ASSERT_EQ(childTexts(plinth), (QStringList{"again", "away", "back"})) << "as the tree sorts them";
  EXPECT_EQ(plinth->child(1), away);
  EXPECT_EQ(plinth->child(2), back);

  // The node is made again on the next open, with what was added meanwhile.
  ASSERT_TRUE(J::Animation::create("later", database_).valid());
  // Expanding an open node does nothing in Qt, so it is closed first to make the next open rebuild
  // its children.
  node->setExpanded(false);
  node->setExpanded(true);
  EXPECT_EQ(childTexts(node), (QStringList{"later", "plinth", "still"}));
}

// A segment's row offers playing only, while the animation's row adds properties and relocation;
// the node plays everything at once, with texture animations also on their own.
TEST_F(AnimationObjects, TheRowsAndTheNodeOfferTheirEntriesAndPropertiesOpenTheAnimationsDialog) {
  animatePlinth(database_);
  QTreeWidgetItem* plinth = row("J Data/Reusable assets/Animations/plinth");
  ASSERT_NE(plinth, nullptr);
  EXPECT_EQ(menuOf(itemOf(plinth)), (QStringList{"Properties", "-", "Relocate", "-", "Play", "Play Backwards"}));
  EXPECT_EQ(menuOf(itemOf(plinth->child(0))), (QStringList{"Play", "Play Backwards"}));
  EXPECT_EQ(menuOf(itemOf(row("J Data/Reusable assets/Animations"))),
            (QStringList{"Play all animations", "Play all animations backwards", "-", "Play all texture animations"}));

  QMenu menu;
  // The holder returned with the menu stays in scope while the entry is triggered.
  const Utils::Ref<JEditor::RefHolder> holder = itemOf(plinth).contextMenu(&menu);
  menuEntry(menu, QStringLiteral("Properties"))->trigger();
  auto* dialog = dynamic_cast<JEditor::JPropsDlg*>(tool()->showProperties(J::Animation::find("plinth")));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "AnimationPropDlg");
  EXPECT_TRUE(dialog->windowTitle().startsWith("Animation")) << dialog->windowTitle();
  EXPECT_FALSE(dialog->readOnly());
}

TEST_F(AnimationObjects, TheAnimationsMenuEntriesFollowTheTableOfCasesInTheTreeAndTheScreen) {
  ASSERT_NO_FATAL_FAILURE(makeAnimatedScene());
  // Both objects hang below the plinth but live in the transient database, without a name. They
  // tell apart what depends on the object itself from what comes through its parent.
  const J::Group inMemory = J::Group::create(nullptr, group("plinth"), J::Database::transient());
  const J::Instance memoryCrate =
      J::Instance::create(nullptr, instance("crate").geom(), group("plinth"), J::Database::transient());
  ASSERT_TRUE(inMemory.valid() && memoryCrate.valid());
  const J::Shader crateShader = J::Shader::find("CRATE");
  ASSERT_TRUE(crateShader.valid());

  struct TreeCase {
    const char* what;
    J::Object object;
    QStringList expected;
  };
  // The climb to the heart starts from stored groups: tier3 reaches the plinth three levels up,
  // but the group in memory gets nothing although the plinth is its direct parent.
  const TreeCase treeCases[] = {
      {"three levels below the heart", group("tier3"), {kPlinthMenu}},
      {"the heart itself", group("plinth"), {kPlinthMenu}},
      {"an animation but no bundle", group("doorway"), {}},
      {"a group only in memory", inMemory, {}},
      {"an animated cluster instance", J::ClusterInstance::find("links"), {kLinksMenu}},
      {"a cluster instance without animation", J::ClusterInstance::find("still links"), {}},
      {"an instance", instance("crate"), {}},
      {"an animation", J::Animation::find("plinth"), {}},
  };
  for (const TreeCase& test : treeCases) {
    SCOPED_TRACE(test.what);
    QMenu menu;
    // The helper is made for the object alone, without a row; the check after the loop repeats one
    // case on a real row of the tree.
    const Utils::Ref<JEditor::RefHolder> holder = tool()->createConceptHelper(test.object)->contextMenu(&menu);
    EXPECT_EQ(animationEntries(menu), test.expected);
  }
  QTreeWidgetItem* tier3 = row("J Data/hall/plinth/tier1/tier2/tier3");
  ASSERT_NE(tier3, nullptr);
  EXPECT_TRUE(menuOf(itemOf(tier3)).contains(kPlinthMenu)) << "the row's own menu";

  struct ScreenCase {
    const char* what;
    bool hit;
    J::Instance instance;
    J::Shader shader;
    // What a marker under the cursor stands for; none for a plain pick.
    J::Object marked;
    QStringList expected;
  };
  // The shader decides its entry by itself, so the lamp offers the crate's texture without
  // belonging to the plinth. The crate in memory loses the shader's entry but still gets the
  // plinth's through its parent, and "links" lists the hierarchy it stands in before its own
  // animation.
  const ScreenCase screenCases[] = {
      {"the crate by its animated shader", true, instance("crate"), crateShader, {}, {kCrateEntry, kPlinthMenu}},
      {"the crate without a shader", true, instance("crate"), {}, {}, {kPlinthMenu}},
      {"the lamp by the crate's shader", true, instance("lamp"), crateShader, {}, {kCrateEntry}},
      {"an instance only in memory", true, memoryCrate, crateShader, {}, {kPlinthMenu}},
      {"an animated cluster instance", true, J::ClusterInstance::find("links"), {}, {}, {kPlinthMenu, kLinksMenu}},
      {"a miss", false, {}, {}, {}, {}},
      {"a marker of a group below the heart", true, instance("lamp"), crateShader, group("tier3"), {kPlinthMenu}},
  };
  auto* controller = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
  ASSERT_NE(controller, nullptr);
  for (const ScreenCase& test : screenCases) {
    SCOPED_TRACE(test.what);
    JEditor::MenuPick pick;
    // The pick is filled in by hand, so no camera or rendered picture is involved and combinations
    // the scene would not give can be tried.
    pick.ray.hit = test.hit;
    pick.ray.instance = test.instance;
    pick.ray.shader = test.shader;
    // A marker's object takes the place of the instance under the cursor: with tier3 marked, the
    // lamp and the shader behind it add nothing.
    pick.object = test.marked.valid() ? test.marked : JEditor::pickedObject(pick.ray);
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = JEditor::fillControllerMenu(menu, pick, *controller);
    EXPECT_EQ(animationEntries(menu), test.expected);
  }
}

// The entries come from the plug-in's builder, fetched by its registered key, and are asked for a
// component directly. Group and objects are separate sources: tier2 leads up to the plinth, and of
// the three objects only "links" has an animation to offer.
TEST_F(AnimationObjects, AComponentWithTheAnimatedFaceOffersItsGroupsHierarchyAndItsAnimatedClusters) {
  ASSERT_NO_FATAL_FAILURE(makeAnimatedScene());
  auto* screenEntries = dynamic_cast<JEditor::ControllerMenuItemBuilder*>(
      JEditor::Manager::instance()->pluginManager()->findBuilder(JEditor::TypeKey::kControllerMenuItem,
                                                                 QStringLiteral("vesk/core/jdata/anim")));
  ASSERT_NE(screenEntries, nullptr);

  auto* animated = new TestAnimated;
  animated->setGroup(group("tier2"));
  for (const J::Object& object : {J::Object(J::ClusterInstance::find("still links")), J::Object(instance("crate")),
                                  J::Object(J::ClusterInstance::find("links"))}) {
    animated->addObject(object);
  }
  {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = screenEntries->componentMenuItems(J::Instance(), animated, &menu);
    ASSERT_TRUE(holder);
    EXPECT_EQ(menuTexts(menu), (QStringList{kPlinthMenu, "-", kLinksMenu}));
    // A new component starts with one reference, so adding one gives 2 only if the builder has let
    // go of its own; the release after it undoes the test's extra reference.
    EXPECT_EQ(animated->addRef(), 2u) << "the face it asked for is released";
    animated->release();
  }
  animated->setGroup(group("doorway"));
  {
    QMenu menu;
    screenEntries->componentMenuItems(J::Instance(), animated, &menu);
    // With nothing from the group, the menu holds no separator either, so the cluster's entry
    // stands alone.
    EXPECT_EQ(menuTexts(menu), QStringList{kLinksMenu}) << "an unanimated group adds nothing";
  }
  animated->release();

  auto* other = new TestOther;
  QMenu menu;
  // A refused interface and a null component both end in an empty holder and an untouched menu,
  // which the caller can take as nothing to show.
  EXPECT_FALSE(screenEntries->componentMenuItems(J::Instance(), other, &menu)) << "without the face";
  EXPECT_TRUE(menu.isEmpty());
  EXPECT_FALSE(screenEntries->componentMenuItems(J::Instance(), nullptr, &menu));
  other->release();
}

TEST_F(AnimationObjects, AdvancedOnAGroupBelowTheHeartOpensTheHeartsProperties) {
  ASSERT_NO_FATAL_FAILURE(makeAnimatedScene());
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = tool()->createConceptHelper(group("tier3"))->contextMenu(&menu);
  // Cutting the expected text at ">" leaves the submenu's title, and the path then leads to its
  // last entry: "Animate Geometry plinth/Advanced...".
  QAction* advanced = menuEntry(menu, kPlinthMenu.section(QLatin1Char('>'), 0, 0) + QStringLiteral("/Advanced..."));
  ASSERT_NE(advanced, nullptr);
  advanced->trigger();
  JEditor::JPropsDlg* shown = nullptr;
  // Triggering the entry returns no dialog, so the visible one is searched for among the
  // application's top-level windows.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<JEditor::JPropsDlg*>(widget);
    if (dialog && dialog->isVisible()) shown = dialog;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->object(), J::Object(group("plinth"))) << "the heart's dialog, not the clicked group's";
  EXPECT_EQ(shown->objectName(), "GroupPropDlg");
}

TEST_F(AnimationObjects, SegmentRowsOfAnAnimationInAReadOnlyFileAreReadOnly) {
  bool ok = true;
  // The sample opened in SetUp is closed first, and the frozen file is then opened through a
  // project of its own.
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  const QString file = sampleDatabase("frozen.j");
  {
    // The animation has to be written and saved while the file can still be changed; the inner
    // scope drops the writable handle before the project opens the same file for reading.
    J::Database writable = J::Database::open(file.toUtf8().constData(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(writable.valid());
    slideAnimation("frozen", Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 0, 0), 1.0f, writable);
    ASSERT_EQ(writable.save(), 0u);
  }
  openProject(writeProject("frozen.jep", {file}, "read"));
  QTreeWidgetItem* frozen = row("J Data/Reusable assets/Animations/frozen");
  ASSERT_NE(frozen, nullptr);
  // The count is asserted before the first child is used, and it confirms that both segments were
  // saved with the animation.
  ASSERT_EQ(frozen->childCount(), 2);
  EXPECT_TRUE(itemOf(frozen->child(0)).readOnly());
  EXPECT_TRUE(itemOf(frozen).readOnly());
}

}  // namespace
}  // namespace JDataTest
