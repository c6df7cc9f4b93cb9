// The scene-data tree over the sample database: the root "J Data" with the zones and their groups and
// instances as the stand-in builders list them, rows of classes without a builder, the assets node, internal
// objects left out, child-builder rows after an object's own children, and the tree emptied and filled with
// the project.
#include <QtWidgets/QTreeWidgetItem>

#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jserver/concept.h"
#include "scene_tree_support.h"
#include "tree/folder_items.h"

namespace JDataTest {
namespace {

// A note below every group named "plinth": the same note whenever it is asked again.
class NoteItem : public JEditor::FolderItem, public JEditor::JChildItem {
 public:
  NoteItem() : FolderItem(QStringLiteral("note")) {}
  void populate() override {}
  bool expandable() override { return false; }
  // Any two notes count as the same one, which lets the tree keep the existing row when a
  // repopulate brings a new NoteItem.
  bool sameAs(JEditor::JChildItem* other) override { return dynamic_cast<NoteItem*>(other) != nullptr; }
};

// Offers a note below "plinth" and nothing below other objects, and refuses to create anything, so
// that the test sees only how the tree places and keeps child rows.
class NoteBuilder : public JEditor::JChildItemBuilder {
 public:
  QString name() override { return QStringLiteral("test/notes"); }
  Utils::Vector<Utils::Ref<JEditor::TreeItem>> children(const J::Object& object) override {
    Utils::Vector<Utils::Ref<JEditor::TreeItem>> items;
    // Counted for each object asked about, not just for "plinth", so a rise shows that rows were
    // filled again.
    ++asked;
    if (QString::fromUtf8(static_cast<const char*>(object.name())) == "plinth") {
      // A fresh item on each call: the row can survive a repopulate only through sameAs(), not
      // because the pointer is equal.
      items.add(Utils::Ref<JEditor::TreeItem>(new NoteItem));
    }
    return items;
  }
  // Answers no even for "plinth", whose row can be opened anyway because the crate is its own
  // child.
  bool hasChildren(const J::Object&) override { return false; }
  QString label() override { return QStringLiteral("Note"); }
  bool acceptsClass(unsigned int) override { return false; }
  Utils::Ref<JEditor::TreeItem> createAtPick(const J::RayInfo&, const J::Group&) override { return {}; }
  Utils::Ref<JEditor::TreeItem> createOn(const J::Object&, int, int) override { return {}; }
  bool canCreate() override { return false; }

  int asked = 0;
};

using SceneTreeRows = SceneTree;

// The expected lists are in the tree's sorted order, so a new class or object in the sample has to
// be entered at its sorted place.
TEST_F(SceneTreeRows, TheSampleShowsItsZonesTheirGroupsAndInstancesAndTheAssets) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  // The leading "__" marks the group as internal. It is created in the hall itself, so that it
  // would appear among the hall's rows if it were not filtered out.
  ASSERT_TRUE(J::Group::create("__x", zone("hall").root(), database).valid());
  // An empty object with true stands for a creation somewhere, which makes the tree fill its open
  // rows again and so gives "__x" its chance to appear.
  tool()->onObjectLifetime(J::Object(), true);

  EXPECT_EQ(childTexts(view()->invisibleRootItem()), (QStringList{"Explosions", "J Data", "Simulators"}));
  EXPECT_EQ(childTexts(row("J Data")), (QStringList{"Reusable assets", "garden", "hall"}));
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "plinth", "viewpoint"})) << "no __x";
  EXPECT_EQ(childTexts(row("J Data/hall/viewpoint")), (QStringList{"camera", "lamp"}));
  EXPECT_EQ(childTexts(row("J Data/hall/doorway")), QStringList{"hall door"});
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{"crate"});
  EXPECT_EQ(childTexts(row("J Data/Reusable assets")),
            (QStringList{"AnimationBundles", "Animations", "AudioEffects", "Bitmaps", "Clips", "Clusters",
                         "Environments", "Fonts", "FrameTextures", "FxClassParticles", "FxClassSequences",
                         "FxSourceCuboids", "IntersectionMeshes", "Lights", "LodHolders", "Meshes", "Portals",
                         "Regions", "Shaders", "SimpleSounds", "Skins", "Sounds", "Textures", "Transitions"}));
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Meshes")), QStringList{"CRATE"});

  struct Case {
    const char* path;
    const char* type;
  };
  for (const Case& test : std::vector<Case>{{"J Data/hall", "Zone"},
                                            {"J Data/hall/plinth", "Group"},
                                            {"J Data/hall/plinth/crate", "Instance"},
                                            {"J Data/hall/viewpoint/camera", "Camera"},
                                            {"J Data/hall/doorway/hall door", "PortalInstance"}}) {
    // Fatal, because the next line dereferences the row to read its second column, the type.
    ASSERT_NE(row(test.path), nullptr) << test.path;
    EXPECT_EQ(row(test.path)->text(1), test.type) << test.path;
  }
}

TEST_F(SceneTreeRows, AChildBuildersRowFollowsTheOwnChildrenAndKeepsItsNodeOverARepopulate) {
  NoteBuilder notes;
  // Registered before the sample is opened, so that the rows are filled with the builder already
  // known.
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&notes);
  ASSERT_TRUE(openSample().valid());
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  // Two rows: the crate, which is the group's own child, at index 0 and the builder's note after
  // it at index 1.
  ASSERT_EQ(plinth->childCount(), 2);
  EXPECT_EQ(plinth->child(0)->text(0), "crate");
  EXPECT_EQ(plinth->child(1)->text(0), "note");
  QTreeWidgetItem* note = plinth->child(1);
  QTreeWidgetItem* crate = plinth->child(0);
  // The count so far is remembered because opening the rows has already asked the builder; only a
  // rise from here on proves the second filling.
  const int asked = notes.asked;

  tool()->onObjectLifetime(J::Object(), true);
  EXPECT_GT(notes.asked, asked) << "the open rows were filled again";
  ASSERT_EQ(plinth->childCount(), 2);
  // Compares the addresses of the row objects, not their texts: a row deleted and made anew would
  // look alike but lose its selection and expansion.
  EXPECT_EQ(plinth->child(1), note) << "the same note keeps its row";
  EXPECT_EQ(plinth->child(0), crate);
}

TEST_F(SceneTreeRows, TheRootEmptiesWhenTheProjectClosesAndADestroyedObjectsRowGoes) {
  const J::Database database = openSample();
  ASSERT_NE(row("J Data/hall/plinth/crate"), nullptr);
  // Only the signal is sent and the crate itself still exists, which shows that the row goes on
  // the announcement alone and does not wait for the object's end.
  emit tool()->objectLifetime(instance("crate"), false);
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{}) << "the row goes before the object";

  bool ok = true;
  files().closeOpenFiles(&ok);
  // A refused or failed close would leave the rows in place, so the emptied tree is checked only
  // after a successful one.
  ASSERT_TRUE(ok);
  EXPECT_EQ(childTexts(row("J Data")), QStringList{});
}

}  // namespace
}  // namespace JDataTest
