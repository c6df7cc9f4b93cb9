// The sounds' road through the editor over the demo's sample scene, offscreen with the engine screen headless,
// with a tone the test wrote imported by the data shell as an audio clip: the sound "S1" made through the
// tool by its class name with the tone as its sample, "Create instance of Sound" on the plinth's row with S1
// picked, "Mark" on the instance showing the marker's colour in the screen, "Delete" on S1 listing the
// instance, one undo bringing both back, and after Save All the data shell's export holding S1 with its
// sample and the instance in the plinth, no marker, and everything else as it was.
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/name_pr.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jserver/clip.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "prefs_pages.h"
#include "road_scene.h"
#include "sound_test_support.h"

namespace JDataTest {
namespace {

// The markers drawn in pure colours, red for a user mark and blue for the active sound: the lamp leaves their
// empty channels dark.
bool red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }
bool blue(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) > 200; }

class SoundRoad : public RoadScene {
 protected:
  J::Database openRoadSample() override {
    const QString sample = sampleDatabase();
    if (!importTones(folder_.path(), "sample.j")) return J::Database();
    openProject(writeProject("level.jep", {sample}));
    return onlyDatabase(handler());
  }

  // The plug-in's sound markers: the biggest step, in opaque red and blue.
  void bigPureMarkers() {
    auto* prefs = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Sound");
    ASSERT_NE(prefs, nullptr);
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setInt("CageSize", 10);
    bag->setColour("SVCInactive", Maths::Color4b(0xFFFF0000u));
    bag->setColour("SVCActive", Maths::Color4b(0xFF0000FFu));
    prefs->read(bag);
  }

  // The properties dialog the tool keeps open for the object, or null.
  static JEditor::JPropsDlg* openDialogOf(const J::Object& object) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<JEditor::JPropsDlg*>(widget);
      if (dialog && dialog->isVisible() && dialog->object() == object) return dialog;
    }
    return nullptr;
  }
};

TEST_F(SoundRoad, MakesMarksDeletesUndoesAndSavesASoundAndItsInstance) {
  ASSERT_TRUE(J::Clip::find("TONE", "audio").valid()) << "the data shell's import is an audio clip";
  ASSERT_NO_FATAL_FAILURE(bigPureMarkers());

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("S1"));
    form.accept();
    return int(QDialog::Accepted);
  });
  J::Sound sound = J::Sound::cast(tool()->createObject(QStringLiteral("JtSound"), nullptr));
  ASSERT_TRUE(sound.valid()) << "made by class name, as the class combo makes objects";
  EXPECT_EQ(nameOf(sound), "S1");
  ASSERT_NE(openDialogOf(sound), nullptr) << "its properties shown on creation";
  // What the sound's dialog will set: the tone as its one sample, one undo step.
  {
    const Utils::Ref<JEditor::JObjectPropsHistory> edit = tool()->trackPropertyChanges(sound);
    J::SampleIterator(sound).add(J::Sample(J::Clip::find("TONE", "audio")));
  }
  QTreeWidgetItem* soundRow = row("J Data/Reusable assets/Sounds/S1");
  ASSERT_NE(soundRow, nullptr);
  EXPECT_EQ(soundRow->text(1), "Sound");
  EXPECT_EQ(childTexts(soundRow), QStringList{"TONE"}) << "its sample's clip below it";

  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  prompter_->answerForm([](QDialog& form) {
    form.findChild<NamePR*>("namePR_")->findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText("S1 here");
    QComboBox& sounds =
        *form.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(QStringLiteral("combo_"));
    const int index = sounds.findText(QStringLiteral("S1"));
    sounds.setCurrentIndex(index);
    emit sounds.activated(index);
    emit sounds.textActivated(QStringLiteral("S1"));
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(itemOf(plinth), "Create instance of Sound");
  const J::SoundInstance placed = J::SoundInstance::find("S1 here");
  ASSERT_TRUE(placed.valid());
  EXPECT_EQ(placed.sound(), sound);
  EXPECT_EQ(placed.group(), group("plinth"));
  EXPECT_FALSE(J::Sound::find("S1 here").valid()) << "an instance, not a second sound";
  JEditor::JPropsDlg* shown = openDialogOf(placed);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "SoundInstancePropDlg") << "the dialog of what was made";
  QTreeWidgetItem* instanceRow = row("J Data/hall/plinth/S1 here");
  ASSERT_NE(instanceRow, nullptr);
  EXPECT_EQ(instanceRow->text(1), "SoundInstance");

  // The marker sits at the plinth's node, inside the crate: the crate is hidden while it is looked at. The
  // new instance is the active object, which "Mark" is not offered for.
  trigger(itemOf(row("J Data/hall/plinth/crate")), "Hide");
  trigger(itemOf(row("J Data/hall/plinth/S1 here")), "Unset Active");
  const QImage unmarked = picture();
  EXPECT_EQ(pixelsWhere(unmarked, red) + pixelsWhere(unmarked, blue), 0);
  trigger(itemOf(row("J Data/hall/plinth/S1 here")), "Mark");
  const QImage marked = picture();
  EXPECT_GT(pixelsWhere(marked, red), 100) << "the marker in its colour";
  EXPECT_EQ(pixelsWhere(marked, blue), 0);
  trigger(itemOf(row("J Data/hall/plinth/S1 here")), "Unmark");
  EXPECT_EQ(pixelsWhere(picture(), red), 0);
  trigger(itemOf(row("J Data/hall/plinth/crate")), "Show");

  QStringList listed;
  prompter_->answerForm([&listed](QDialog& form) {
    auto* affected = form.findChild<QListWidget*>(QStringLiteral("lstAffected_"));
    for (int index = 0; affected && index < affected->count(); ++index) listed.append(affected->item(index)->text());
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(itemOf(row("J Data/Reusable assets/Sounds/S1")), "Delete");
  EXPECT_EQ(listed.size(), 2) << listed.join(", ").toStdString();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const QString& text) { return text.contains("S1 here"); }))
      << "the instance goes with the sound";
  EXPECT_FALSE(J::Sound::find("S1").valid());
  EXPECT_FALSE(J::SoundInstance::find("S1 here").valid());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{"crate"});

  JEditor::Manager::instance()->historyManager()->undo();
  sound = J::Sound::find("S1");
  ASSERT_TRUE(sound.valid());
  ASSERT_TRUE(J::SoundInstance::find("S1 here").valid());
  EXPECT_EQ(J::SoundInstance::find("S1 here").sound(), sound);
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), (QStringList{"S1 here", "crate"}));
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Sounds/S1")), QStringList{"TONE"}) << "its sample back too";

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  QStringList added;
  for (const QString& element : after) {
    if (!before.contains(element)) added.append(element);
  }
  ASSERT_EQ(added.size(), 2) << "the sound and its instance, no marker:\n" << added.join("").toStdString();
  const QString& savedSound = added[0].startsWith("  <Sound ") ? added[0] : added[1];
  const QString& savedInstance = added[0].startsWith("  <Sound ") ? added[1] : added[0];
  EXPECT_TRUE(savedSound.startsWith("  <Sound name=\"S1\"")) << savedSound.toStdString();
  EXPECT_TRUE(savedSound.contains("<clipRef>") && savedSound.contains("<name>TONE</name>")) << savedSound.toStdString();
  EXPECT_TRUE(savedInstance.startsWith("  <SoundInstance name=\"S1 here\"")) << savedInstance.toStdString();
  EXPECT_TRUE(savedInstance.contains("<name>plinth</name>")) << savedInstance.toStdString();
  EXPECT_TRUE(savedInstance.contains("<name>S1</name>")) << savedInstance.toStdString();
  for (const QString& element : before) EXPECT_TRUE(after.contains(element)) << "kept:\n" << element.toStdString();
}

}  // namespace
}  // namespace JDataTest
