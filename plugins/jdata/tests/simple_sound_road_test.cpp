// The road of simple sounds, audio effects and microphones through the editor over the demo's sample scene,
// offscreen with the engine screen headless: the effect "echo" and the simple sound "ambience" made through
// the tool by their class names and set as "hall air"'s effect and ambient sound; "Create Microphone" on the
// viewpoint's row; "Mark" on the microphone showing its stand in the marker's colour to a view a little behind
// it; "Delete" on echo listing hall air, and one undo giving hall air its effect back; and after Save All the
// data shell's export holding hall air with both links, the microphone under viewpoint, and no marker.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <functional>

#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/vis_manager.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/maths_helpers.h"
#include "jserver/audio_effect.h"
#include "jserver/camera.h"
#include "jserver/environment.h"
#include "jserver/simple_sound.h"
#include "jserver/sound_instance.h"
#include "microphone/mike_visualiser.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// The marker drawn in pure red: the hall's lamp leaves its empty channels dark.
bool red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

struct Found {
  int count = 0;
  double x = 0.0;
};

// How many pixels pass, and their mean column as a fraction of the picture's width.
Found find(const QImage& picture, const std::function<bool(QRgb)>& test) {
  Found found;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!test(picture.pixel(x, y))) continue;
      ++found.count;
      found.x += x;
    }
  }
  if (found.count > 0) found.x /= found.count * double(picture.width());
  return found;
}

JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

class SimpleSoundRoad : public RoadScene {
 protected:
  // The plug-in's microphone markers: the biggest step, opaque red for a user's mark.
  void bigRedMarkers() {
    auto* prefs = dynamic_cast<JEditor::PrefsPageBuilder*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Visualisation/Microphone")));
    ASSERT_NE(prefs, nullptr);
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setInt("MarkerSize", 10);
    bag->setColour("MVCInactive", Maths::Color4b(0xFFFF0000u));
    prefs->read(bag);
  }

  void answerName(const QString& name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  // The view a copy of the camera, stepped back along its line of sight.
  void lookFromBehind(float distance) {
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    J::Group place = cameras_->activeCamera().group();
    place.setPosition(JEditor::MathsHelpers::worldPos(Maths::Vec3<float>(0.0f, 0.0f, -distance), place));
  }
};

TEST_F(SimpleSoundRoad, MakesLinksMarksAMicrophoneDeletesUndoesAndSaves) {
  ASSERT_NO_FATAL_FAILURE(bigRedMarkers());
  answerName("echo");
  const J::AudioEffect echo = J::AudioEffect::cast(tool()->createObject(QStringLiteral("JtAudioEffect"), nullptr));
  ASSERT_TRUE(echo.valid()) << "made by class name, as the class combo makes objects";
  answerName("ambience");
  const J::SimpleSound ambience =
      J::SimpleSound::cast(tool()->createObject(QStringLiteral("JtSimpleSound"), nullptr));
  ASSERT_TRUE(ambience.valid());
  J::Environment air = J::Environment::find("hall air");
  ASSERT_TRUE(air.valid());
  {
    const Utils::Ref<JEditor::JObjectPropsHistory> edit = tool()->trackPropertyChanges(air);
    air.setAudioEffect(echo);
    air.setAmbientSound(ambience);
  }
  QTreeWidgetItem* effectRow = row("J Data/Reusable assets/AudioEffects/echo");
  ASSERT_NE(effectRow, nullptr);
  EXPECT_EQ(effectRow->text(1), "AudioEffect");
  QTreeWidgetItem* soundRow = row("J Data/Reusable assets/SimpleSounds/ambience");
  ASSERT_NE(soundRow, nullptr);
  EXPECT_EQ(soundRow->text(1), "SimpleSound");

  answerName("ear");
  trigger(itemOf(row("J Data/hall/viewpoint")), "Create Microphone");
  const J::Microphone ear = J::Microphone::find("ear");
  ASSERT_TRUE(ear.valid());
  EXPECT_EQ(ear.group(), group("viewpoint"));
  QTreeWidgetItem* earRow = row("J Data/hall/viewpoint/ear");
  ASSERT_NE(earRow, nullptr);
  EXPECT_EQ(earRow->text(1), "Microphone");

  lookFromBehind(3.0f);
  trigger(itemOf(row("J Data/hall/viewpoint/ear")), "Unset Active");
  const Found before = find(picture(), red);
  trigger(itemOf(row("J Data/hall/viewpoint/ear")), "Mark");
  ASSERT_TRUE(dynamic_cast<JEditor::MikeVisualiser*>(JEditor::getVisManager()->findVisualiser(ear).get()));
  const QImage marked = picture();
  marked.save(path("marked.png"));
  const Found stand = find(marked, red);
  EXPECT_GT(stand.count, before.count + 50) << "the stand in its colour, in " << path("marked.png").toStdString();
  EXPECT_NEAR(stand.x, 0.5, 0.15) << "straight ahead";

  QStringList listed;
  prompter_->answerForm([&listed](QDialog& form) {
    auto* affected = form.findChild<QListWidget*>(QStringLiteral("lstAffected_"));
    for (int index = 0; affected && index < affected->count(); ++index) listed.append(affected->item(index)->text());
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(itemOf(effectRow), "Delete");
  ASSERT_EQ(listed.size(), 2) << listed.join(", ").toStdString();
  EXPECT_TRUE(listed.filter("hall air").size() == 1) << listed.join(", ").toStdString();
  EXPECT_FALSE(J::AudioEffect::find("echo").valid());
  EXPECT_FALSE(air.audioEffect().valid());

  JEditor::Manager::instance()->historyManager()->undo();
  ASSERT_TRUE(J::AudioEffect::find("echo").valid());
  EXPECT_EQ(air.audioEffect(), J::AudioEffect::find("echo")) << "the environment's link back";
  EXPECT_EQ(air.ambientSound(), ambience);

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QStringList after = elementsOf(bytesOf(path("after.jml")));
  const QStringList old = elementsOf(bytesOf(path("before.jml")));
  QStringList added;
  for (const QString& element : after) {
    if (!old.contains(element)) added.append(element);
  }
  const QString all = added.join("");
  ASSERT_EQ(added.size(), 4) << "the effect, the simple sound, the microphone and hall air changed, no marker:\n"
                             << all.toStdString();
  const QStringList airs = added.filter("<Environment name=\"hall air\"");
  ASSERT_EQ(airs.size(), 1) << all.toStdString();
  EXPECT_TRUE(airs[0].contains("<name>echo</name>")) << airs[0].toStdString();
  EXPECT_TRUE(airs[0].contains("<name>ambience</name>")) << airs[0].toStdString();
  const QStringList ears = added.filter("<Microphone name=\"ear\"");
  ASSERT_EQ(ears.size(), 1) << all.toStdString();
  EXPECT_TRUE(ears[0].contains("<name>viewpoint</name>")) << ears[0].toStdString();
  EXPECT_EQ(added.filter("<AudioEffect name=\"echo\"").size(), 1) << all.toStdString();
  EXPECT_EQ(added.filter("<SimpleSound name=\"ambience\"").size(), 1) << all.toStdString();
  for (const QString& element : old) {
    if (element.contains("<Environment name=\"hall air\"")) continue;
    EXPECT_TRUE(after.contains(element)) << "kept:\n" << element.toStdString();
  }
}

}  // namespace
}  // namespace JDataTest
