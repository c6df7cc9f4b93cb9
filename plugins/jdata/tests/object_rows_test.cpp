// What an object's row offers beyond its text: the entries of the menu-item builders in name order after a
// separator, kept alive by one holder while the menu shows; the read-only state of its file; Properties.
#include <QtWidgets/QMenu>

#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/j_object_item.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/tree_item.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Counts the holders alive.
class CountedHolder : public JEditor::RefHolder {
 public:
  // The counter is held by reference and must outlive the holder. It goes up here and down in the
  // destructor, so it equals the number of living holders.
  explicit CountedHolder(int& alive) : alive_(alive) { ++alive_; }
  ~CountedHolder() override { --alive_; }
  // Adding and removing do nothing, as the tests watch the holder's lifetime and not its contents.
  void add(Utils::Object*) override {}
  void remove(Utils::Object*) override {}

 private:
  int& alive_;
};

// Adds one entry naming itself and the object.
class EntryBuilder : public JEditor::JMenuItemBuilder {
 public:
  EntryBuilder(const char* name, int& alive) : name_(QString::fromUtf8(name)), alive_(alive) {}
  QString name() override { return name_; }
  // Makes a new holder on each call and hands over the reference, so the count tells how many
  // menus still keep this builder's entries.
  Utils::Ref<JEditor::RefHolder> createMenuItems(const J::Object& object, QMenu* menu) override {
    menu->addAction(name_ + QStringLiteral(" on ") + QString::fromUtf8(static_cast<const char*>(object.name())));
    return Utils::Ref<JEditor::RefHolder>(new CountedHolder(alive_));
  }

 private:
  QString name_;
  int& alive_;
};

using ObjectRows = SceneTree;

TEST_F(ObjectRows, TheMenuBuildersEntriesComeInNameOrderAfterASeparatorAndOneHolderKeepsThem) {
  int alive = 0;
  // Registered in the order b, a, so that the expected order a, b can't be the order of
  // registration.
  EntryBuilder second("test/b", alive), first("test/a", alive);
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&second);
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&first);
  ASSERT_TRUE(openSample().valid());
  QTreeWidgetItem* mesh = row("J Data/Reusable assets/Meshes/CRATE");
  ASSERT_NE(mesh, nullptr);

  // An empty menu gets no leading separator; the filled one below gets "-" between its own entry
  // and the first builder's.
  QMenu empty;
  Utils::Ref<JEditor::RefHolder> holder = itemOf(mesh).contextMenu(&empty);
  const QStringList own{"-", "Properties", "-", "Relocate"};
  EXPECT_EQ(entries(empty), (QStringList{"test/a on CRATE", "test/b on CRATE"} + own));
  EXPECT_EQ(alive, 2);
  QMenu filled;
  filled.addAction(QStringLiteral("Own"));
  const Utils::Ref<JEditor::RefHolder> other = itemOf(mesh).contextMenu(&filled);
  EXPECT_EQ(entries(filled), (QStringList{"Own", "-", "test/a on CRATE", "test/b on CRATE"} + own));
  // Two builders and two menus make four holders. Dropping the first menu's reference ends two of
  // them, which leaves two.
  holder = nullptr;
  EXPECT_EQ(alive, 2) << "the other menu's holder keeps its own";
}

TEST_F(ObjectRows, ARowIsReadOnlyWhenItsFileIsAndThePropertiesEntryOpensTheDialog) {
  ASSERT_TRUE(openSample("read").valid());
  QTreeWidgetItem* crate = row("J Data/hall/plinth/crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_TRUE(itemOf(crate).readOnly());
  EXPECT_TRUE(tool()->isReadOnly(instance("crate")));
  // An invalid object counts as not read-only.
  EXPECT_FALSE(tool()->isReadOnly(J::Object()));

  // A cast to a reference throws std::bad_cast when the row is of another kind, so the lines below
  // can rely on the item.
  auto& item = dynamic_cast<JEditor::JObjectItem&>(itemOf(crate));
  EXPECT_EQ(item.object(), instance("crate"));
  EXPECT_EQ(item.concept(), J::Concept(instance("crate")));
  EXPECT_EQ(item.textColour(), QColor(Qt::black));
  item.returnPressed();
  EXPECT_NE(tool()->showProperties(instance("crate")), nullptr);
}

}  // namespace
}  // namespace JDataTest
