// The light-limit checker's entry in the core plug-in's "Utilities" tool bar over a table of events (the start,
// a camera made active and invalid, toggles, a minimised dialog, its Close button and close box, the project's
// close): its button's state and dialog after each, and the limits the closing dialog stores.
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>

#include <functional>

#include "dialog_support.h"
#include "jejwidgets/lookups.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/camera.h"
#include "lightlimit/light_limit_builder.h"
#include "lightlimit/light_limit_dlg_impl.h"
#include "lightlimit/light_limit_pref.h"
#include "prefs_pages.h"

namespace JDataTest {
namespace {

// Drives the utility's builder, its tool bar action and its dialog through one list of steps, and
// after each step compares the button's enabled and checked state and whether a dialog exists. The
// builder is found by name among the registered utilities, and the action by its text in the tool
// bar. The steps share one running editor and continue from each other's state, so they cannot be
// reordered or run singly. The preference is watched alongside, to show when the limits move from
// the dialog into the settings.
JEditor::LightLimitBuilder* lightLimits() {
  const Utils::Vector<JEditor::Builder*> builders =
      JEditor::editorPlugins()->builders(QString::fromUtf8(JEditor::TypeKey::kUtility));
  for (unsigned int i = 0; i < builders.count(); ++i) {
    if (builders[i]->name() == "vesk/j_data/lightlimits") return dynamic_cast<JEditor::LightLimitBuilder*>(builders[i]);
  }
  return nullptr;
}

// Compares the action's icon text. The result is null both when the tool bar is missing and when
// it has no such entry.
QAction* entry(const char* text) {
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  auto* bar = window->findChild<QToolBar*>(QStringLiteral("Utilities"));
  if (!bar) return nullptr;
  for (QAction* action : bar->actions()) {
    if (action->iconText() == text) return action;
  }
  return nullptr;
}

class LightLimitUtility : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    builder_ = lightLimits();
    ASSERT_TRUE(builder_) << "the plug-in files its utility";
    button_ = entry("Lighting Limits");
    ASSERT_TRUE(button_) << "the utility manager made its entry";
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(cameras_);
  }
  void TearDown() override {
    // A test that stopped half-way may leave its dialog open, so it is removed before the base
    // class tears the editor down. Deleting null, the usual case after the last step, does
    // nothing.
    delete builder_->dialog();
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    DialogTest::TearDown();
  }

  JEditor::LightLimitBuilder* builder_ = nullptr;
  QAction* button_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
};

// One event and the state expected once it has run: whether the button is enabled, whether it is
// checked, and whether a dialog exists. The event's text labels any failure.
struct Step {
  const char* event;
  std::function<void()> run;
  bool enabled;
  bool on;
  bool open;
};

TEST_F(LightLimitUtility, TheButtonFollowsTheActiveCameraAndTheDialog) {
  EXPECT_EQ(button_->toolTip(), "Check Lighting Limits for a Zone");
  EXPECT_TRUE(button_->isCheckable());
  JEditor::LightLimitPref* prefs = appPrefsPage<JEditor::LightLimitPref>("Core/Utilities/Light Limits");
  ASSERT_TRUE(prefs);
  // Filled by the step that first opens the dialog and compared in the next one, so it lives
  // outside the steps and is captured by reference.
  QDialog* first = nullptr;
  const Step steps[] = {
      {"start", [] {}, false, false, false},
      {"the sample opens, its camera made active", [this] {
         // A fatal assertion leaves only this lambda; the loop still goes on to check the step's
         // expected state.
         ASSERT_TRUE(openSample().valid());
         cameras_->setCamera(J::Camera::find("camera"), true, false);
       }, true, false, false},
      {"toggled on", [&] {
         // Triggering a checkable action flips its state, which is what opens the dialog here.
         button_->trigger();
         first = builder_->dialog();
       }, true, true, true},
      {"minimised, then toggled on", [&] {
         first->showMinimized();
         // Called directly, because triggering the button, already checked, would switch it off. A
         // second "on" must bring back the same dialog from its minimised state.
         builder_->toggled(true);
         EXPECT_EQ(builder_->dialog(), first) << "no second dialog";
         EXPECT_FALSE(first->isMinimized()) << "restored";
       }, true, true, true},
      {"no camera active", [this] { builder_->onActiveCameraChanged(J::Camera()); }, false, true, true},
      {"the camera active again", [this] { cameras_->setCamera(J::Camera::find("camera"), true, false); },
       true, true, true},
      {"its Close button", [this] {
         // Closing from inside the dialog must also release the button, which is why the step
         // expects it unchecked but still enabled: the camera remains active.
         builder_->dialog()->findChild<QPushButton*>(QStringLiteral("btnClose_"))->click();
         settle();
       }, true, false, false},
      {"toggled on, closed by its close box", [this] {
         button_->trigger();
         ASSERT_TRUE(builder_->dialog());
         builder_->dialog()->close();
         settle();
       }, true, false, false},
      {"toggled on, the hard limit set to 6, the project closes", [&] {
         button_->trigger();
         builder_->dialog()->findChild<QSpinBox*>(QStringLiteral("spinHardLimit_"))->setValue(6);
         // The spin box already shows 6 while the preference keeps 8. Only the closing dialog
         // hands its limits over.
         EXPECT_EQ(prefs->hardLimit(), 8u) << "stored as the dialog closes";
         // The answer is queued before the project closes, so that the question asked on the way
         // does not hold up the test.
         prompter_->answerButton(1);
         bool closed = true;
         files().closeOpenFiles(&closed);
         settle();
         // The step never closes the dialog itself, so the stored 6 shows that the project's close
         // did so and kept the limits.
         EXPECT_EQ(prefs->hardLimit(), 6u);
       }, false, false, false},
  };
  // The checks do not stop the loop, so one run can report the failures of several steps, each
  // under its event's name.
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(button_->isEnabled(), step.enabled) << step.event;
    EXPECT_EQ(button_->isChecked(), step.on) << step.event;
    EXPECT_EQ(builder_->dialog() != nullptr, step.open) << step.event;
    if (builder_->dialog()) {
      EXPECT_TRUE(builder_->dialog()->isVisible()) << step.event;
    }
  }
}

}  // namespace
}  // namespace JDataTest
