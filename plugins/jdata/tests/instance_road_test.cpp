// The instances' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: "Duplicate" on the crate's row makes "crate2" in the plinth, one undo takes it out and brings back
// the first picture, a redo puts it back; after Save All the data shell's export holds crate2 in the plinth
// with the crate's geometry and flags, and everything else as it was.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class InstanceRoad : public RoadScene {};

TEST_F(InstanceRoad, DuplicatesUndoesRedoesAndSavesAnInstance) {
  QTreeWidgetItem* crate = row("J Data/hall/plinth/crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->text(1), "Instance");
  const QImage first = picture();

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("crate2"));
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*dynamic_cast<JEditor::TreeNode*>(crate)->item(), "Duplicate");
  const J::Instance copy = instance("crate2");
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("plinth"));
  EXPECT_EQ(copy.geom(), instance("crate").geom());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), (QStringList{"crate", "crate2"}));

  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  history.undo();
  EXPECT_FALSE(instance("crate2").valid());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{"crate"});
  EXPECT_EQ(differingPixels(picture(), first), 0) << "the first picture again";
  history.redo();
  ASSERT_TRUE(instance("crate2").valid());
  EXPECT_EQ(instance("crate2").group(), group("plinth"));

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const auto added = std::find_if(after.begin(), after.end(), [](const QString& element) {
    return element.startsWith("  <Instance name=\"crate2\"");
  });
  ASSERT_NE(added, after.end());
  QString asCrate = *added;
  asCrate.replace(QStringLiteral("name=\"crate2\""), QStringLiteral("name=\"crate\""));
  after.erase(added);
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  EXPECT_TRUE(before.contains(asCrate)) << "in the plinth with the crate's geometry and flags:\n"
                                        << asCrate.toStdString();
  EXPECT_EQ(after, before) << "the crate unchanged, nothing else changed";
}

}  // namespace
}  // namespace JDataTest
