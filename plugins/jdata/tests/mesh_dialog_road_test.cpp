// The mesh dialog's and the image viewer's road through the editor, offscreen, over the demo's sample
// database: the tree's "Properties" on the mesh "CRATE" lists as many vertices, wedges and triangles as the run
// time holds, "Shader..." on a triangle opens the shader "CRATE"'s dialog, and the clip row's "View" on
// "PLANKS_64" shows the picture as Qt's own reader of the clip's bytes sees it, the right way up. Nothing is
// written: no undo step, and after Save All the data shell's export is byte for byte as before.
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "dialog_support.h"
#include "jejwidgets/j_object_item.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jserver/clip.h"
#include "jserver/mesh.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class MeshDialogRoad : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    before_ = exported("before.jml");
    ASSERT_FALSE(before_.isEmpty());
  }

  QByteArray exported(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return bytesOf(path(name));
  }

  // The clip's row below its MIME type's node of the clips' warehouse.
  QTreeWidgetItem* clipRow(const J::Clip& clip) {
    QTreeWidgetItem* assets = row(QStringLiteral("J Data/Reusable assets"));
    const QString mime = QString::fromUtf8(static_cast<const char*>(clip.mimeType()));
    for (int index = 0; assets && index < assets->childCount(); ++index) {
      QTreeWidgetItem* clips = assets->child(index);
      if (clips->text(0) != QLatin1String("Clips")) continue;
      clips->setExpanded(true);
      for (int type = 0; type < clips->childCount(); ++type) {
        QTreeWidgetItem* node = clips->child(type);
        if (node->text(0) != mime) continue;
        node->setExpanded(true);
        for (int at = 0; at < node->childCount(); ++at) {
          if (node->child(at)->text(0) == nameOf(clip)) return node->child(at);
        }
      }
    }
    return nullptr;
  }

  static void trigger(QTreeWidgetItem* found, const QString& entry) {
    auto* node = dynamic_cast<JEditor::TreeNode*>(found);
    ASSERT_NE(node, nullptr);
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = node->item()->contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == entry && action->isEnabled()) action->trigger();
    }
  }

  QByteArray before_;
};

TEST_F(MeshDialogRoad, TheCratesTablesAndTheViewOfItsPlanksChangeNothingThatIsSaved) {
  const int steps = history().undoCount();
  const J::Mesh crate = J::Mesh::find("CRATE");
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Meshes/CRATE"));
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  struct Table {
    const char* page;
    const char* count;
    const char* list;
    unsigned int held;
  } tables[] = {
      {"VertPPImpl", "edtNumVertices_", "listVertices_", crate.vertexCount()},
      {"WedgePPImpl", "edtNumWedges_", "listWedges_", crate.wedgeCount()},
      {"TriPPImpl", "edtNumTriangles_", "listTriangles_", crate.triangleCount()},
  };
  for (const Table& table : tables) {
    QWidget* shown = page<QWidget>(*dialog, table.page);
    ASSERT_NE(shown, nullptr) << table.page;
    EXPECT_GT(table.held, 0u) << table.page;
    EXPECT_EQ(widget<QLineEdit>(*shown, table.count)->text(), QString::number(table.held)) << table.page;
    EXPECT_EQ(widget<QTreeWidget>(*shown, table.list)->topLevelItemCount(), int(table.held)) << table.page;
  }
  QWidget* triangles = page<QWidget>(*dialog, "TriPPImpl");
  auto* list = widget<QTreeWidget>(*triangles, "listTriangles_");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "CRATE");
  list->topLevelItem(0)->setSelected(true);
  click(*widget<QPushButton>(*triangles, "btnShaderProps_"));
  settle();
  JEditor::JPropsDlg* shader = nullptr;
  for (JEditor::JPropsDlg* open : openDialogs()) {
    if (open->object() == J::Shader::find("CRATE")) shader = open;
  }
  ASSERT_NE(shader, nullptr) << "the shader's dialog";
  EXPECT_TRUE(shader->windowTitle().contains("CRATE")) << shader->windowTitle();

  const J::Clip planks = J::Clip::find("PLANKS_64", "image");
  QTreeWidgetItem* planksRow = clipRow(planks);
  ASSERT_NE(planksRow, nullptr);
  QImage preview;
  QString viewer;
  prompter_->answerForm([&](QDialog& form) {
    viewer = form.objectName();
    form.show();
    preview = form.findChild<QLabel*>(QStringLiteral("pix_"))->grab().toImage().convertToFormat(QImage::Format_RGB32);
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(planksRow, QStringLiteral("View"));
  EXPECT_EQ(viewer, "ClipImageDlgImpl");
  ASSERT_EQ(preview.size(), QSize(64, 64));
  QByteArray bytes(int(planks.size()), '\0');
  unsigned int done = 0;
  planks.read(0, bytes.data(), planks.size(), done);
  const QImage reference = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), QSize(64, 64)) << "Qt reads the clip's picture";
  EXPECT_LT(differingPixels(preview, reference), 64 * 64 / 50) << "the planks, the right way up";
  EXPECT_GT(differingPixels(preview, reference.mirrored(false, true)), 64 * 64 / 10) << "not upside down";

  for (JEditor::JPropsDlg* open : openDialogs()) open->close();
  settle();
  deactivate();
  EXPECT_EQ(history().undoCount(), steps) << "viewing is no step";
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exported("after.jml"), before_) << "nothing written";
}

}  // namespace
}  // namespace JDataTest
