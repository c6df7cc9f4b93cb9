// The wizards through the editor, offscreen. A project whose only file is a new empty database opens, and
// the new-scene wizard comes after the open; answered through its fields it makes the zone "yard", the camera
// "eye" in its group and the light "sun" on it, which Save All stores and the data shell lists. Then, on the
// sample with the plinth moved and the lamp widened through the engine, the File menu's Export "J XML" with
// every type ticked writes a document that, imported with overwriting by the data shell into a fresh copy of
// the sample, gives the very export of the edited scene that the editor saved.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWizard>

#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jml_io_support.h"
#include "jserver/camera.h"
#include "jserver/light.h"
#include "jxml_wizard_support.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// The text the data shell printed for the command on the database.
std::string shell(const std::string& folder, const std::string& command) {
  const JkitTesting::CommandOutcome outcome = runJds(folder, "r scene.j -c '" + command + "'");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  return outcome.output;
}

class SceneWizardRoad : public Editor {};

TEST_F(SceneWizardRoad, TheWizardAfterTheOpenMakesTheSceneThatSaveAllStores) {
  ASSERT_NO_FATAL_FAILURE(copyBuiltDatabase("base.j", "scene.j"));
  const QString project = writeProject("scene.jep", {path("scene.j")});
  unsigned int filesOpenAtTheWizard = 0;
  prompter_->answerNames({project});
  prompter_->answerForm([&](QDialog& form) {
    filesOpenAtTheWizard = handler().itemCount();
    auto& wizard = dynamic_cast<QWizard&>(form);
    wizard.show();
    const std::pair<const char*, const char*> answers[] = {{"edtZone_", "yard"}, {"edtCamera_", "eye"},
                                                           {"edtLight_", "sun"}};
    wizard.next();
    for (const auto& [field, text] : answers) {
      wizard.findChild<QLineEdit*>(QString::fromUtf8(field))->setText(QString::fromUtf8(text));
      wizard.next();
    }
    wizard.button(QWizard::FinishButton)->click();
    return wizard.result();
  });
  ASSERT_TRUE(QMetaObject::invokeMethod(&files(), "onOpenActivated"));
  ASSERT_EQ(filesOpenAtTheWizard, 1u) << "the wizard runs once the project's file is open";
  EXPECT_EQ(prompter_->questions().back().text, "JSceneWizard");
  ASSERT_TRUE(handler().item(0)->shouldSave());
  // The new zone is empty: the camera stands the page's 3 back from the root's origin, sees ten times that far
  // and its light reaches one and a half times that.
  EXPECT_FLOAT_EQ(J::Camera::find("eye").farClip(), 30.0f);
  EXPECT_FLOAT_EQ(J::Light::find("sun").radius(), 4.5f);
  ASSERT_TRUE(files().saveAll());

  const std::string audit = shell(folder_.path(), "audit");
  EXPECT_NE(audit.find("class Zone 1 objects"), std::string::npos) << audit;
  EXPECT_NE(audit.find("class Light 1 objects"), std::string::npos) << audit;
  const std::pair<const char*, const char*> listed[] = {
      {"Zone", "yard"}, {"Group", "eye"}, {"Camera", "eye"}, {"Light", "sun"}, {"Instance", "sun"}};
  for (const auto& [kind, name] : listed) {
    const std::string list = shell(folder_.path(), std::string("list ") + kind);
    EXPECT_EQ(list.find(name), 0u) << kind << ": " << list;
    EXPECT_NE(list.find("1 objects listed"), std::string::npos) << kind << ": " << list;
  }
}

class JXmlExportRoad : public SceneTree {
 protected:
  // The File menu's Export entry of that text.
  static QAction* exportEntry(const char* text) {
    QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
    for (QMenu* menu : window->findChildren<QMenu*>()) {
      if (menu->title() != QLatin1String("Export")) continue;
      for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String(text)) return action;
      }
    }
    return nullptr;
  }
};

TEST_F(JXmlExportRoad, AnExportOfEveryTypeReadIntoAFreshSampleGivesTheEditedScene) {
  ASSERT_TRUE(openSample().valid());
  J::Group plinth = group("plinth");
  J::Light lamp = J::Light::find("lamp");
  ASSERT_EQ(plinth.setPosition(Maths::Vec3<float>(1.0f, 2.0f, 7.5f)), 0u);
  ASSERT_EQ(lamp.setRadius(35.0f), 0u);
  tool()->onObjectChanged(plinth);
  tool()->onObjectChanged(lamp);
  QAction* entry = exportEntry("J XML");
  ASSERT_NE(entry, nullptr);
  ExportChoice everything;
  everything.fileName = path("wizard.jml");
  answerExportWizard(*prompter_, everything);
  entry->trigger();
  EXPECT_EQ(lastMessage(), "Complete / J XML has been written to " + path("wizard.jml"));
  const QByteArray document = bytesOf(path("wizard.jml"));
  EXPECT_TRUE(elementOf(document, "Group", "plinth").contains("<z>7.500000</z>"));
  EXPECT_TRUE(elementOf(document, "Light", "lamp").contains("<radius>35.000000</radius>"));
  ASSERT_TRUE(files().saveAll());

  const JkitTesting::CommandOutcome edited = runJds(folder_.path(), "r sample.j -c 'exportXML edited.jml'");
  ASSERT_EQ(edited.status, 0) << edited.output;
  ASSERT_NO_FATAL_FAILURE(copyBuiltDatabase("sample.j", "fresh.j"));
  const JkitTesting::CommandOutcome imported = runJds(folder_.path(), "rw fresh.j -c 'importXML overwrite wizard.jml'");
  ASSERT_EQ(imported.status, 0) << imported.output;
  const JkitTesting::CommandOutcome fresh = runJds(folder_.path(), "r fresh.j -c 'exportXML fresh.jml'");
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  const QStringList expected = elementsOf(bytesOf(path("edited.jml")));
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(elementsOf(bytesOf(path("fresh.jml"))), expected);
}

}  // namespace
}  // namespace JDataTest
