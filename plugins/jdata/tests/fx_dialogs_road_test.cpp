// The fx dialogs' road through the editor, offscreen, over the sample database into which the data shell
// imported the fx fixture. Every object of every class that has an item builder gets its dialog opened,
// activated, left and closed, in a writable and in a read-only file: nothing is marked changed, no undo step
// is made, and after Save All the data shell's export is byte for byte as before. Then, from the tree, an
// entry of "smoke" is added to "burst" and moved up, the Y location range of "spray" typed, the override of
// "jet" set with a rate of its own, and the range of "ladder" typed: after Save All the export differs in
// exactly those values, and each dialog's activation is undone in one step, newest first.
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "environment_dialog_support.h"
#include "fx_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jewidgets/float_scaled_slider.h"
#include "jserver/object_iterator.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class FxDialogsRoad : public FxDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
  }

  QByteArray exportedBytes(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return bytesOf(path(name));
  }

  // Every stored object of a class with an item builder that offers properties; the names of those whose
  // dialog opened.
  QStringList openAndCloseEveryDialog() {
    const Utils::Vector<JEditor::Builder*> builders =
        JEditor::Manager::instance()->pluginManager()->builders(QString::fromUtf8(JEditor::TypeKey::kObjectItem));
    QStringList opened;
    for (unsigned int index = 0; index < builders.count(); ++index) {
      auto* builder = dynamic_cast<JEditor::JObjectItemBuilder*>(builders[index]);
      if (!builder || !dynamic_cast<JEditor::JOIBProperties*>(builder) || builder->classType() == 0) continue;
      std::vector<J::Object> objects;
      for (J::ObjectIterator all = J::ObjectIterator::create(builder->classType(), database_); all.valid();
           all.next()) {
        objects.push_back(all.current());
      }
      for (const J::Object& object : objects) {
        SCOPED_TRACE(nameOf(object).toStdString() + " of " + builder->label().toStdString());
        auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(object));
        if (!dialog) continue;
        opened.append(nameOf(object));
        activate(*dialog);
        // A re-read as for a change made elsewhere; the tool itself would take that for an edit.
        dialog->onObjectChanged(object);
        deactivate();
        dialog->close();
        settle();
      }
    }
    return opened;
  }

  void expectEveryDialogChangesNothing(const char* access) {
    ASSERT_TRUE(openFxScene(access));
    ASSERT_TRUE(files().saveAll());
    const QByteArray before = exportedBytes("before.jml");
    ASSERT_FALSE(before.isEmpty());
    const int steps = history().undoCount();
    const QStringList opened = openAndCloseEveryDialog();
    EXPECT_GE(opened.size(), 20) << opened.join(", ");
    for (const char* fx : {"spark", "smoke", "burst", "spray", "jet", "ladder"}) {
      EXPECT_TRUE(opened.contains(QString::fromUtf8(fx))) << fx;
    }
    EXPECT_EQ(openDialogs().size(), 0);
    EXPECT_FALSE(handler().item(0)->shouldSave()) << "nothing was written";
    EXPECT_EQ(history().undoCount(), steps);
    ASSERT_TRUE(files().saveAll());
    EXPECT_EQ(exportedBytes("after.jml"), before);
  }

  // The row's dialog made the active window, and its page.
  QWidget* openPage(const char* row, const char* pageName) {
    JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(row));
    EXPECT_NE(dialog, nullptr) << row;
    if (!dialog) return nullptr;
    QWidget* found = page<QWidget>(*dialog, pageName);
    EXPECT_NE(found, nullptr) << pageName;
    activate(*dialog);
    return found;
  }
};

TEST_F(FxDialogsRoad, EveryDialogOfAWritableFileOpenedAndClosedSavesEachExportByteForByte) {
  expectEveryDialogChangesNothing("read-modify-create");
}

TEST_F(FxDialogsRoad, EveryDialogOfAReadOnlyFileOpenedAndClosedSavesEachExportByteForByte) {
  expectEveryDialogChangesNothing("read");
}

TEST_F(FxDialogsRoad, EditsInFourFxDialogsAreSavedExactlyAndUndoneOneActivationAtATime) {
  ASSERT_TRUE(openFxScene());
  ASSERT_TRUE(files().saveAll());
  const QStringList before = elementsOf(exportedBytes("before.jml"));
  const int steps = history().undoCount();

  QWidget* sequence = openPage("J Data/Reusable assets/FxClassSequences/burst", "FXCSeqPPImpl");
  ASSERT_NE(sequence, nullptr);
  click(*widget<QPushButton>(*sequence, "btnAdd_"));
  pick(*widget<ClassCombo>(*sequence, "comboFxClass_"), "smoke");
  click(*widget<QPushButton>(*sequence, "btnUp_"));
  deactivate();
  ASSERT_EQ(burst().size(), 3u);
  ASSERT_EQ(nameOf(burst().at(1).fxClass), "smoke");

  QWidget* cuboid = openPage("J Data/Reusable assets/FxSourceCuboids/spray", "FXSCuboidPPImpl");
  ASSERT_NE(cuboid, nullptr);
  typeAndLeave(*widget<QLineEdit>(*cuboid, "edtLocRangeY_"), "7");
  deactivate();
  ASSERT_EQ(spray().locationRange().y, 7.0f);

  QWidget* fx = openPage("J Data/hall/fountain/jet", "FXInstancePPImpl");
  ASSERT_NE(fx, nullptr);
  widget<QCheckBox>(*fx, "chkGenRate_")->click();
  typeValue(*widget<FloatScaledSlider>(*fx, "fssGenRate_"), "40");
  deactivate();
  ASSERT_TRUE(jet().overrideGenRate());
  ASSERT_EQ(jet().generationRate(), 40.0f);

  QWidget* lod = openPage("J Data/Reusable assets/LodHolders/ladder", "LodPPImpl");
  ASSERT_NE(lod, nullptr);
  typeValue(*widget<FloatScaledSlider>(*lod, "fssRange_"), "30");
  deactivate();
  ASSERT_EQ(ladder().lodRange(), 30.0f);
  EXPECT_EQ(history().undoCount(), steps + 4) << "one step per activation";

  ASSERT_TRUE(files().saveAll());
  const QStringList after = elementsOf(exportedBytes("after.jml"));
  ASSERT_EQ(after.size(), before.size());
  QStringList changed;
  for (int index = 0; index < after.size(); ++index) {
    if (after[index] == before[index]) continue;
    changed.append(after[index].section(QLatin1Char('\n'), 0, 0).trimmed());
    QString undone = after[index];
    undone.replace(QRegularExpression(QStringLiteral("\\n    <fxClassUse>\\n      <fxClassRef>\\n        "
                                                     "<name>smoke</name>\\n        <type>FxClassParticle</type>\\n"
                                                     "      </fxClassRef>\\n      <life>1.000000</life>\\n"
                                                     "      <lifeRange>0.000000</lifeRange>\\n      "
                                                     "<lifeDistribution>uniform</lifeDistribution>\\n    "
                                                     "</fxClassUse>(?=\\n    <fxClassUse>\\n      <fxClassRef>\\n"
                                                     "        <name>smoke)")),
                   QString());
    undone.replace("<locationRange>\n      <x>1.000000</x>\n      <y>7.000000</y>",
                   "<locationRange>\n      <x>1.000000</x>\n      <y>2.000000</y>");
    undone.replace("<overrideGenRate>true</overrideGenRate>\n    <generationRate>40.000000</generationRate>",
                   "<overrideGenRate>false</overrideGenRate>");
    undone.replace("<range>30.000000</range>", "<range>10.000000</range>");
    EXPECT_EQ(undone, before[index]) << "only the values edited differ";
  }
  EXPECT_EQ(changed, (QStringList{"<FxClassSequence name=\"burst\" majorVer=\"1\" minorVer=\"0\">",
                                  "<FxInstance name=\"jet\" majorVer=\"1\" minorVer=\"1\">",
                                  "<FxSourceCuboid name=\"spray\" majorVer=\"1\" minorVer=\"1\">",
                                  "<LodHolder name=\"ladder\" majorVer=\"1\" minorVer=\"0\">"}));

  history().undo();
  EXPECT_EQ(ladder().lodRange(), 10.0f);
  EXPECT_TRUE(jet().overrideGenRate());
  history().undo();
  EXPECT_FALSE(jet().overrideGenRate());
  EXPECT_EQ(spray().locationRange().y, 7.0f);
  history().undo();
  EXPECT_EQ(spray().locationRange().y, 2.0f);
  EXPECT_EQ(burst().size(), 3u);
  history().undo();
  ASSERT_EQ(burst().size(), 2u);
  EXPECT_EQ(nameOf(burst().at(0).fxClass), "spark");
  EXPECT_EQ(nameOf(burst().at(1).fxClass), "smoke");
}

}  // namespace
}  // namespace JDataTest
