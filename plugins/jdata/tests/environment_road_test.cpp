// The zone and environment dialogs' road through the editor, offscreen, over the demo's sample database.
// With a white ambient colour saved in the sample, opening and closing the dialogs of both zones and of
// "hall air" and then Save All leaves the data shell's export byte for byte as it was. Then the garden gets
// "hall air" through its dialog, and "hall air" gets fogging on, an end typed as 250 and an ambient colour
// picked through its dialog: each dialog's activation is one undo step, and after Save All the export differs
// in exactly those values.
#include <QtGui/QColor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "dialog_support.h"
#include "environment_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/environment.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

constexpr char kGardenRow[] = "J Data/garden";
constexpr char kHallRow[] = "J Data/hall";
constexpr char kAirRow[] = "J Data/hall/hall air";

class EnvironmentRoad : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    air_ = J::Environment::find("hall air");
    ASSERT_TRUE(air_.valid());
  }

  QByteArray exportedBytes(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return bytesOf(path(name));
  }
  // Opens the row's dialog, makes it the active window and leaves it again, then closes it.
  void openAndClose(const char* rowPath) {
    JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(rowPath));
    ASSERT_NE(dialog, nullptr) << rowPath;
    activate(*dialog);
    deactivate();
    dialog->close();
    settle();
  }

  J::Environment air_;
};

TEST_F(EnvironmentRoad, OpeningAndClosingTheDialogsOfAWhiteAmbientSavesTheSampleByteForByteAsItWas) {
  ASSERT_EQ(air_.setSceneAmbient(Maths::Vec3<float>(1.0f, 1.0f, 1.0f)), 0u);
  tool()->onObjectChanged(air_);
  ASSERT_TRUE(files().saveAll());
  const QByteArray before = exportedBytes("before.jml");
  ASSERT_TRUE(before.contains("<sceneAmbient>\n      <x>1.000000</x>\n      <y>1.000000</y>\n      <z>1.000000</z>"));
  const int steps = history().undoCount();

  for (const char* row : {kAirRow, kHallRow, kGardenRow}) openAndClose(row);
  EXPECT_FALSE(handler().item(0)->shouldSave()) << "nothing was written";
  EXPECT_EQ(history().undoCount(), steps);
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exportedBytes("after.jml"), before);
}

TEST_F(EnvironmentRoad, TheGardenGetsHallAirAndHallAirItsFogAndAmbientAndTheExportShowsExactlyThose) {
  const QStringList before = elementsOf(exportedBytes("before.jml"));
  const int steps = history().undoCount();

  JEditor::JPropsDlg* garden = openFromTree(QString::fromUtf8(kGardenRow));
  ASSERT_NE(garden, nullptr);
  activate(*garden);
  ASSERT_TRUE(choose(*widget<ClassCombo>(*page<QWidget>(*garden, "ZoneEnvPPImpl"), "comboEnv_"), "hall air"));
  deactivate();
  garden->close();
  settle();
  EXPECT_EQ(history().undoCount(), steps + 1);

  JEditor::JPropsDlg* air = openFromTree(QString::fromUtf8(kAirRow));
  ASSERT_NE(air, nullptr);
  activate(*air);
  QWidget* fog = page<QWidget>(*air, "EnvFogPPImpl");
  widget<QCheckBox>(*fog, "chkFogging_")->click();
  typeValue(*widget<FloatScaledSlider>(*fog, "fssFogEnd_"), "250");
  prompter_->answerColour(QColor(64, 128, 192));
  RGBPicker& ambient = *widget<RGBPicker>(*page<QWidget>(*air, "EnvPPImpl"), "rgbAmbientColor_");
  click(*ambient.findChild<QPushButton*>(QStringLiteral("btnSwatch_")));
  deactivate();
  air->close();
  settle();
  EXPECT_EQ(history().undoCount(), steps + 2) << "one step a dialog";

  ASSERT_TRUE(files().saveAll());
  const QStringList after = elementsOf(exportedBytes("after.jml"));
  ASSERT_EQ(after.size(), before.size());
  QStringList changed;
  for (int index = 0; index < after.size(); ++index) {
    if (after[index] == before[index]) continue;
    changed.append(after[index].section(QLatin1Char('\n'), 0, 0).trimmed());
    QString undone = after[index];
    undone.replace("<environmentRef>\n      <name>hall air</name>\n      <type>Environment</type>\n    </environmentRef>",
                   "<environmentRef>\n      <null/>\n    </environmentRef>");
    undone.replace("<fogging>true</fogging>", "<fogging>false</fogging>");
    undone.replace("<fogEnd>250.000000</fogEnd>", "<fogEnd>0.000000</fogEnd>");
    undone.replace("<sceneAmbient>\n      <x>0.250000</x>\n      <y>0.500000</y>\n      <z>0.750000</z>",
                   "<sceneAmbient>\n      <x>0.500000</x>\n      <y>0.500000</y>\n      <z>0.500000</z>");
    EXPECT_EQ(undone, before[index]) << "only the values edited differ";
  }
  EXPECT_EQ(changed, (QStringList{"<Environment name=\"hall air\" majorVer=\"1\" minorVer=\"3\">",
                                  "<Zone name=\"garden\" majorVer=\"1\" minorVer=\"1\">"}));
}

}  // namespace
}  // namespace JDataTest
