// The group dialog's road through the editor, offscreen, over the demo's sample database: "plinth" is opened
// from the tree, given a new X position and a scale of 2 typed into Y with "Uniform" on, and re-parented
// under "doorway" keeping its place in the world; each activation of the dialog is one undo step, and after
// Save All the data shell's export differs from the sample's only in the plinth's parent, place and scale.
#include <QtWidgets/QCheckBox>

#include "dialog_support.h"
#include "environment_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/vec3f_picker.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class GroupDialogRoad : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
  }

  QByteArray exportedBytes(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return bytesOf(path(name));
  }
  static FloatScaledSlider& component(QWidget& page, const char* picker, const char* slider) {
    return *widget<Vec3fPicker>(page, picker)->findChild<FloatScaledSlider*>(QString::fromUtf8(slider));
  }
};

TEST_F(GroupDialogRoad, ThePlinthMovedScaledAndReparentedUnderTheDoorwayKeepsItsWorldPlaceInTheExport) {
  const QStringList before = elementsOf(exportedBytes("before.jml"));
  const int steps = history().undoCount();
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall/plinth"));
  ASSERT_NE(dialog, nullptr);

  activate(*dialog);
  typeValue(component(*page<QWidget>(*dialog, "GroupPositionPPImpl"), "v3fPosition_", "fssX_"), "2.5");
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 1);

  activate(*dialog);
  QWidget* scale = page<QWidget>(*dialog, "GroupScalePPImpl");
  ASSERT_TRUE(widget<QCheckBox>(*scale, "chkUniform_")->isChecked());
  typeValue(component(*scale, "v3fScale_", "fssY_"), "2");
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 2);

  activate(*dialog);
  prompter_->answerButton(0);
  ASSERT_TRUE(choose(*widget<ClassCombo>(*page<QWidget>(*dialog, "GroupHierPPImpl"), "comboParent_"), "doorway"));
  EXPECT_EQ(lastMessage(), "Keep world location ? / Do you want to retain the same world location or relative "
                           "location for this Group ?");
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 3) << "one step an activation";
  dialog->close();
  settle();

  ASSERT_TRUE(files().saveAll());
  const QStringList after = elementsOf(exportedBytes("after.jml"));
  ASSERT_EQ(after.size(), before.size());
  QStringList changed;
  for (int index = 0; index < after.size(); ++index) {
    if (after[index] == before[index]) continue;
    changed.append(after[index].section(QLatin1Char('\n'), 0, 0).trimmed());
    const QString& plinth = after[index];
    EXPECT_TRUE(plinth.contains("<parentRef>\n      <name>doorway</name>\n      <type>Group</type>")) << plinth;
    EXPECT_TRUE(plinth.contains("<position>\n        <x>2.500000</x>\n        <y>0.000000</y>\n"
                                "        <z>-6.000000</z>"))
        << "4 in the world is -6 below the doorway at 10: " << plinth;
    EXPECT_TRUE(plinth.contains("<scale>\n        <x>2.000000</x>\n        <y>2.000000</y>\n"
                                "        <z>2.000000</z>"))
        << plinth;
  }
  EXPECT_EQ(changed, (QStringList{"<Group name=\"plinth\" majorVer=\"1\" minorVer=\"0\">"}));
}

}  // namespace
}  // namespace JDataTest
