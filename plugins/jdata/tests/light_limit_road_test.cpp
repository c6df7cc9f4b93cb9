// The light-limit checker's road through the editor over the demo's sample scene, offscreen with the engine
// screen headless and the sample's "camera" active: the "Lighting Limits" entry opens the dialog on the hall,
// whose tree lists the crate under its count row with the lamp below it; Mark on the crate's row shows its
// group's marker in the 3-D screen (the crate hidden, which the database never stores) and Unmark takes it away; the hard limit set to 6 is stored as the dialog
// closes, and the stored bag gives it back as the next start reads it; the database keeps every byte.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jml_io_support.h"
#include "lightlimit/light_limit_pref.h"
#include "prefs_pages.h"
#include "road_scene.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

class LightLimitRoad : public RoadScene {};

TEST_F(LightLimitRoad, TheUtilityListsTheLitCrateMarksItsGroupAndStoresTheLimits) {
  const QByteArray sampleBytes = bytesOf(path("sample.j"));
  ASSERT_FALSE(sampleBytes.isEmpty());
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  QAction* button = nullptr;
  for (QAction* action : window->findChild<QToolBar*>(QStringLiteral("Utilities"))->actions()) {
    if (action->iconText() == "Lighting Limits") button = action;
  }
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->isEnabled()) << "a camera is active";
  button->trigger();
  // The plug-in's own dialog, whose class is not the copy linked into the tests: found by its name.
  QDialog* dialog = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == "LightLimitDlgImpl" && top->isVisible()) dialog = qobject_cast<QDialog*>(top);
  }
  ASSERT_TRUE(dialog) << "the dialog opened";
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("edtCurrentZone_"))->text(), "hall");
  auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("listInstances_"));
  ASSERT_TRUE(tree);
  QTreeWidgetItem* crate = nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* count = tree->topLevelItem(i);
    EXPECT_EQ(count->text(0), QStringLiteral("%1 lights").arg(count->child(0)->childCount()));
    for (int j = 0; j < count->childCount(); ++j) {
      QTreeWidgetItem* lit = count->child(j);
      ASSERT_GE(lit->childCount(), 1);
      QStringList lights;
      for (int k = 0; k < lit->childCount(); ++k) lights.append(lit->child(k)->text(0));
      EXPECT_TRUE(lights.contains("lamp")) << lit->text(0);
      if (lit->text(0) == "crate") crate = lit;
    }
  }
  ASSERT_TRUE(crate) << "the crate is lit";
  EXPECT_EQ(crate->text(1), "CRATE");
  EXPECT_EQ(crate->text(2), "hall");

  // Then the crate hidden and the scene at ten times the default's scale, so that its group's marker shows.
  tool()->setVisibility(instance("crate"), false, 0);
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_TRUE(scale);
  scale->setScale(10.0f);
  const QImage before = picture("before.png");
  crate->setSelected(true);
  auto* mark = dialog->findChild<QPushButton*>(QStringLiteral("btnMark_"));
  mark->click();
  EXPECT_EQ(mark->text(), "Unmark");
  const QImage marked = picture("marked.png");
  EXPECT_GT(differingPixels(before, marked), 20) << "the plinth's marker, in " << path("marked.png");
  mark->click();
  EXPECT_EQ(mark->text(), "Mark");
  EXPECT_EQ(differingPixels(before, picture("unmarked.png")), 0) << "gone again";

  dialog->findChild<QSpinBox*>(QStringLiteral("spinHardLimit_"))->setValue(6);
  dialog->findChild<QPushButton*>(QStringLiteral("btnClose_"))->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(button->isChecked());
  auto* prefs = appPrefsPage<JEditor::LightLimitPref>("Core/Utilities/Light Limits");
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->hardLimit(), 6u);
  const Utils::Ref<JEditor::PropertyBag> stored = storedAppPrefs("Core/Utilities/Light Limits");
  ASSERT_TRUE(stored) << "stored in the configuration";
  prefs->read(Utils::Ref<JEditor::PropertyBag>());
  prefs->read(stored);
  EXPECT_EQ(prefs->hardLimit(), 6u) << "what the next start reads";

  // The road's camera choice changed the project's settings, which are not kept.
  prompter_->answerButton(1);
  bool closed = true;
  files().closeOpenFiles(&closed);
  EXPECT_TRUE(closed) << lastMessage();
  EXPECT_EQ(bytesOf(path("sample.j")), sampleBytes) << "the checker writes nothing";
}

}  // namespace
}  // namespace JDataTest
