// The geometry dialog's road through the editor, offscreen, over the demo's sample database: the tree's
// "Properties" on the crate's mesh, "Lightable" unchecked and the dialog closed, then Save All: the data
// shell's export differs from the one before only in the lightable flag of the mesh and of its instance.
// The edit is one undo step, and saved again the export is as before.
#include <QtWidgets/QCheckBox>

#include "dialog_support.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class GeomDialogRoad : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    before_ = exported("before.jml");
    ASSERT_FALSE(before_.isEmpty());
  }

  QStringList exported(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return elementsOf(bytesOf(path(name)));
  }

  QStringList before_;
};

TEST_F(GeomDialogRoad, UncheckingLightableSavesTheMeshAndItsInstanceUnlitAndOneUndoSavesThemAsBefore) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Meshes/CRATE"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Mesh CRATE - properties");
  activate(*dialog);
  QCheckBox* lightable = widget<QCheckBox>(*page<QWidget>(*dialog, "GeomFlagsPPImpl"), "chkLightable_");
  ASSERT_NE(lightable, nullptr);
  ASSERT_TRUE(lightable->isChecked());
  const int steps = history().undoCount();
  click(*lightable);
  dialog->close();
  settle();
  EXPECT_EQ(history().undoCount(), steps + 1) << "one step";

  ASSERT_TRUE(files().saveAll());
  const QStringList after = exported("after.jml");
  ASSERT_EQ(after.size(), before_.size());
  QStringList changed;
  for (int index = 0; index < after.size(); ++index) {
    if (after[index] == before_[index]) continue;
    changed.append(after[index].section(QLatin1Char('\n'), 0, 0).trimmed());
    QString relit = after[index];
    relit.replace("<lightable>false</lightable>", "<lightable>true</lightable>");
    EXPECT_EQ(relit, before_[index]) << "only the lightable flag differs";
  }
  EXPECT_EQ(changed.size(), 2) << changed.join("\n");
  EXPECT_EQ(changed.filter("<Mesh name=\"CRATE\"").size(), 1) << changed.join("\n");
  EXPECT_EQ(changed.filter("<Instance name=\"crate\"").size(), 1) << changed.join("\n");

  history().undo();
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exported("undone.jml"), before_) << "the mesh and its instance lit again";
}

}  // namespace
}  // namespace JDataTest
