// The groups' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: the plinth's row reads "Group", deleting it from its menu takes the crate out of the 3-D screen
// and an undo brings back the first picture; "Create Group" on the hall's root makes "annex" there, and after
// Save All the data shell's export holds the annex below the hall's root and everything else as it was.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class GroupRoad : public RoadScene {};

TEST_F(GroupRoad, DeletesUndoesCreatesAndSavesAGroup) {
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  EXPECT_EQ(plinth->text(1), "Group");
  EXPECT_EQ(childTexts(plinth), QStringList{"crate"});
  const QImage first = picture();

  prompter_->answerForm([](QDialog& form) {
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Delete");
  ASSERT_FALSE(group("plinth").valid());
  const QImage without = picture();
  EXPECT_GT(differingPixels(first, without), 200) << "the crate is gone from the screen";

  JEditor::Manager::instance()->historyManager()->undo();
  ASSERT_TRUE(group("plinth").valid());
  EXPECT_EQ(picture(), first) << "the first picture again";

  JEditor::JObjectItemBuilder* groups = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
  ASSERT_NE(groups, nullptr);
  const Utils::Ref<JEditor::TreeItem> hallRoot = groups->createConceptItem(zone("hall").root());
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("annex"));
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*hallRoot, "Create Group");
  ASSERT_TRUE(group("annex").valid());
  EXPECT_EQ(group("annex").parent(), zone("hall").root());
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"annex", "doorway", "hall air", "plinth", "viewpoint"}));

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const auto annex = std::find_if(after.begin(), after.end(),
                                  [](const QString& element) { return element.startsWith("  <Group name=\"annex\""); });
  ASSERT_NE(annex, after.end());
  EXPECT_TRUE(annex->contains("<parentRef>\n      <name></name>")) << "below the hall's unnamed root";
  EXPECT_TRUE(annex->contains("<zoneRef>\n      <name>hall</name>")) << annex->toStdString();
  after.erase(annex);
  EXPECT_EQ(after, elementsOf(bytesOf(path("before.jml")))) << "the plinth where it was, nothing else changed";
}

}  // namespace
}  // namespace JDataTest
