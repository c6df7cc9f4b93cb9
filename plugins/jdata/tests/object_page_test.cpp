// The Object page of the properties dialogs: the run time's disk and memory sizes, the lifetime assets
// ("life") then the load-time ones ("load") with their builders' labels, internal assets left out;
// "Properties" opens the selected asset's dialog and raises it when asked again; without assets the button
// stays disabled; the tab comes first and reads "Object".
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "common/obj_prop_dlg.h"
#include "dialog_support.h"
#include "jserver/concept.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"

namespace JDataTest {
namespace {

using ObjectPage = DialogTest;

// Compares the asset list of a mesh's properties dialog with assets the test attaches itself, then
// with a mesh created without any. In the first test the assets go in through the engine before
// the dialog opens, because the list is checked as the opening read left it. rowsOf flattens a row
// to "name | type | duration", so that a plain string search can check a whole row, and rowNamed
// returns the item to select. Both look at top-level rows and keep the list's own order.
QStringList rowsOf(QTreeWidget& list) {
  QStringList rows;
  for (int index = 0; index < list.topLevelItemCount(); ++index) {
    const QTreeWidgetItem* item = list.topLevelItem(index);
    rows.append(item->text(0) + " | " + item->text(1) + " | " + item->text(2));
  }
  return rows;
}

// Returns the first row with this text in column 0, or null when there is none. The item stays
// owned by the list, so the pointer must not be used after the list is filled again.
QTreeWidgetItem* rowNamed(QTreeWidget& list, const QString& name) {
  for (int index = 0; index < list.topLevelItemCount(); ++index) {
    if (list.topLevelItem(index)->text(0) == name) return list.topLevelItem(index);
  }
  return nullptr;
}

TEST_F(ObjectPage, ListsLifetimeThenLoadAssetsWithoutInternalOnesAndOpensTheSelectedAssetsDialog) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  J::Mesh crate = J::Mesh::find("CRATE");
  const J::Shader shader = J::Shader::find("CRATE");
  // The two leading underscores make this shader internal. It is attached just like the other one,
  // so its absence from the list can come from its name alone.
  const J::Shader internal = J::Shader::create("__x", J::TextureEffect(), database);
  const J::Texture planks = J::Texture::find("PLANKS");
  ASSERT_TRUE(crate.valid() && shader.valid() && internal.valid() && planks.valid());
  ASSERT_EQ(crate.addAsset(shader), 0u);
  ASSERT_EQ(crate.addAsset(internal), 0u);
  // A load-time asset is not attached with addAsset: the mesh's concept gets a link whose key is
  // the "loadAssets" concept and whose value is the texture.
  J::Concept loadAssets = J::Concept::create("loadAssets", J::Concept(), database);
  ASSERT_EQ(J::Concept(crate).let(loadAssets, J::ConceptValue(J::Concept(planks))), 0u);

  JEditor::JPropsDlg* dialog = openFromTree("J Data/Reusable assets/Meshes/CRATE");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog).value(0), "Object");
  QWidget* objectPage = page<QWidget>(*dialog, "ObjAssetsPPImpl");
  ASSERT_NE(objectPage, nullptr);
  EXPECT_EQ(widget<QLineEdit>(*objectPage, "edtDiskSize_")->text(), QString::number(crate.diskSize()));
  EXPECT_EQ(widget<QLineEdit>(*objectPage, "edtMemSize_")->text(), QString::number(crate.memorySize()));
  // Rules out that the size check above passed merely because both sides were "0".
  EXPECT_GT(crate.diskSize(), 0u) << "the sample is saved, so its mesh has a stored size";
  QTreeWidget& list = *widget<QTreeWidget>(*objectPage, "listAssets_");
  const QStringList rows = rowsOf(list);
  EXPECT_TRUE(rows.contains("CRATE | Shader | life")) << rows.join("; ");
  // The filter matches the duration column: "CRATE | Shader | life" does not contain " | load", so
  // the texture's row must be the single hit.
  EXPECT_EQ(rows.filter(" | load").size(), 1) << rows.join("; ");
  // value(0) yields an empty string when nothing matched, so a missing row fails the check instead
  // of reading past the end.
  EXPECT_TRUE(rows.filter(" | load").value(0).startsWith("PLANKS | ")) << rows.join("; ");
  EXPECT_TRUE(rows.filter("__x").isEmpty()) << rows.join("; ");

  QPushButton& properties = *widget<QPushButton>(*objectPage, "btnProps_");
  EXPECT_EQ(properties.text(), "&Properties");
  EXPECT_FALSE(properties.isEnabled()) << "nothing selected after a read";
  QTreeWidgetItem* shaderRow = rowNamed(list, "CRATE");
  ASSERT_NE(shaderRow, nullptr);
  list.setCurrentItem(shaderRow);
  EXPECT_TRUE(properties.isEnabled());
  // Dialogs are counted by their object and not by caption, since the mesh and its shader are both
  // named CRATE.
  const auto shaderDialogs = [&shader] {
    int count = 0;
    for (JEditor::JPropsDlg* open : openDialogs()) count += open->object() == shader ? 1 : 0;
    return count;
  };
  ASSERT_EQ(shaderDialogs(), 0);
  click(properties);
  EXPECT_EQ(shaderDialogs(), 1);
  click(properties);
  EXPECT_EQ(shaderDialogs(), 1) << "the open dialog is raised, never a second one";
}

TEST_F(ObjectPage, AnObjectWithoutAssetsListsNoneAndItsButtonStaysDisabled) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  const J::Mesh bare = J::Mesh::create("bare", database);
  ASSERT_TRUE(bare.valid());
  // Built directly and not through the tree, so the dialog has just the Object tab and goes away
  // with the test's scope.
  JEditor::ObjPropDlg dialog(bare, false, QStringLiteral("Mesh"), nullptr, nullptr, "ObjPropDlg", false, {});
  EXPECT_EQ(tabLabels(dialog), QStringList{"Object"});
  QWidget* objectPage = page<QWidget>(dialog, "ObjAssetsPPImpl");
  ASSERT_NE(objectPage, nullptr);
  QTreeWidget& list = *widget<QTreeWidget>(*objectPage, "listAssets_");
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(list.headerItem()->text(0) + "," + list.headerItem()->text(1) + "," + list.headerItem()->text(2),
            "Name,Type,Duration");
  EXPECT_FALSE(widget<QPushButton>(*objectPage, "btnProps_")->isEnabled());
  EXPECT_EQ(widget<QLineEdit>(*objectPage, "edtDiskSize_")->text(), "0") << "never saved";
}

}  // namespace
}  // namespace JDataTest
