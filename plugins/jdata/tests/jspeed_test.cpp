// The engine speed control: the tool bar "J Speed" with its slider and pause action, the "J Speed" submenu of
// Tools, the mapping between the slider's steps and the speed as a table of moves, the pause that holds the
// engine at 0 and gives the slider's speed back, the slider starting at the engine's speed, and the tool's
// information.
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>

#include "jdata_test_support.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/application.h"
#include "menu_entries.h"
#include "speed/jspeed_impl.h"

namespace JDataTest {
namespace {

// Runs the speed tool inside a started editor and checks that its slider, label, pause state and
// the engine's speed agree. The fixture sets the engine's speed, starts the editor, takes the tool
// from the plug-in manager and finds its widgets by title and object name. Tests act through the
// tool or the slider and read the result back from the engine. That speed is state shared between
// tests, so TearDown puts it back to 1. The table of moves runs as one sequence on one tool, and a
// derived fixture repeats the set-up from another starting speed.
QMainWindow* mainWindow() { return JEditor::Manager::instance()->uiManager()->mainWindow()->widget(); }

QToolBar* speedToolBar() {
  for (QToolBar* bar : mainWindow()->findChildren<QToolBar*>()) {
    if (bar->windowTitle() == QLatin1String("J Speed")) return bar;
  }
  return nullptr;
}

QMenu* submenuOf(const QMenuBar& bar, const QString& menu, const QString& submenu) {
  for (QAction* top : bar.actions()) {
    // The mnemonic's '&' is taken out of the top menu's text, so "&Tools" matches "Tools"; entry
    // texts are compared as they are. The result is null when nothing matches, and also when the
    // matching entry has no submenu.
    if (top->text().remove('&') != menu || !top->menu()) continue;
    for (QAction* entry : top->menu()->actions()) {
      if (entry->text() == submenu) return entry->menu();
    }
  }
  return nullptr;
}

float engineSpeed() { return J::Application::app().speed(); }

class JSpeedTest : public Editor {
 protected:
  void SetUp() override {
    // Has to come before the editor starts, because the slider takes its first position from the
    // engine's speed. startSpeed() reaches a derived fixture's override here since SetUp runs
    // after construction.
    J::Application::app().setSpeed(startSpeed());
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    const Utils::Ref<JEditor::Tool> tool =
        JEditor::Manager::instance()->pluginManager()->tool(QString::fromUtf8(JEditor::JSpeed::kToolKey));
    speed_ = dynamic_cast<JEditor::JSpeedImpl*>(tool.get());
    ASSERT_NE(speed_, nullptr);
    bar_ = speedToolBar();
    ASSERT_NE(bar_, nullptr);
    // The plug-in's own classes: found by their Qt classes and names.
    const auto* form = bar_->findChild<QWidget*>(QStringLiteral("speedSlider_"));
    ASSERT_NE(form, nullptr);
    slider_ = form->findChild<QSlider*>(QStringLiteral("sliderValue_"));
    label_ = form->findChild<QLabel*>(QStringLiteral("lblValue_"));
    ASSERT_NE(slider_, nullptr);
    ASSERT_NE(label_, nullptr);
  }
  void TearDown() override {
    Editor::TearDown();
    // The engine is still reachable after the editor is torn down, so a speed left at 0 or 2 would
    // carry over into the next test.
    J::Application::app().setSpeed(1.0f);
  }
  virtual float startSpeed() const { return 1.0f; }

  int sliderValue() const { return slider_->value(); }
  QString label() const { return label_->text(); }

  // Borrowed pointers, null until SetUp has found them. Its assertions are fatal, so a test body
  // runs only with all four set.
  JEditor::JSpeedImpl* speed_ = nullptr;
  QToolBar* bar_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* label_ = nullptr;
};

TEST_F(JSpeedTest, TheToolBarHoldsTheSliderAndThePauseActionWhichToolsJSpeedOffersToo) {
  EXPECT_EQ(mainWindow()->toolBarArea(bar_), Qt::TopToolBarArea);
  EXPECT_TRUE(bar_->isVisibleTo(mainWindow()));
  auto* pause = mainWindow()->findChild<QAction*>(QStringLiteral("acPause"));
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->isCheckable());
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(pause->toolTip(), "Pause/resume animation");
  EXPECT_TRUE(bar_->actions().contains(pause));
  const QMenu* menu = submenuOf(*mainWindow()->menuBar(), QStringLiteral("Tools"), QStringLiteral("J Speed"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(*menu), QStringList{"Pause animation"});
  EXPECT_EQ(slider_->toolTip(), "Change animation speed");
  EXPECT_EQ(slider_->maximum(), 100);
  EXPECT_EQ(JEditor::Manager::instance()->busy(), 0) << "every engine access was bracketed in pairs";
}

TEST_F(JSpeedTest, TheSliderAndTheEngineFollowEachMoveAsTheTableSays) {
  enum Move { SetSpeed, StepSlider, Pause, Resume, SetSliderSpeed };
  struct Row {
    const char* what;
    Move move;
    float value;
    float engine;
    int slider;
    const char* label;
  };
  // Each row starts where the one above left off.
  const Row rows[] = {
      {"1.0 puts the slider at 33 and shows the value given", SetSpeed, 1.0f, 1.0f, 33, "1"},
      {"one step up reads 34 / (100 / 3)", StepSlider, 1.0f, 1.02f, 34, "1.02"},
      {"below 0 is ignored", SetSpeed, -0.5f, 1.02f, 34, "1.02"},
      {"past 3 is ignored", SetSpeed, 3.5f, 1.02f, 34, "1.02"},
      {"3 is accepted", SetSpeed, 3.0f, 3.0f, 100, "3"},
      {"the slider at 50", SetSpeed, 1.5f, 1.5f, 50, "1.5"},
      {"pause holds the engine and leaves the slider", Pause, 0.0f, 0.0f, 50, "1.5"},
      {"while paused a speed moves slider and label only", SetSpeed, 2.0f, 0.0f, 66, "2"},
      {"while paused the slider updates the label only", StepSlider, -16.0f, 0.0f, 50, "1.5"},
      {"resume applies the slider's speed", Resume, 0.0f, 1.5f, 50, "1.5"},
      {"the tool's own move of the slider leaves the engine", SetSliderSpeed, 2.0f, 1.5f, 66, "2"},
  };
  for (const Row& row : rows) {
    switch (row.move) {
      case SetSpeed: speed_->setSpeed(row.value); break;
      case StepSlider:
        // A negative value is the number of steps to go down, anything else means one step up
        // whatever its size: -16 takes the slider from 66 to 50, 1.0 takes it from 33 to 34.
        slider_->setValue(sliderValue() + (row.value < 0.0f ? static_cast<int>(row.value) : 1));
        break;
      case Pause: speed_->setPaused(true); break;
      case Resume: speed_->setPaused(false); break;
      case SetSliderSpeed: speed_->setSliderSpeed(row.value); break;
    }
    EXPECT_FLOAT_EQ(engineSpeed(), row.engine) << row.what;
    EXPECT_EQ(sliderValue(), row.slider) << row.what;
    EXPECT_EQ(label(), row.label) << row.what;
    // The second condition covers the rows between Pause and Resume, where the move is another one
    // but the tool is still paused. It works because no row brings the engine to 0 without a
    // pause.
    EXPECT_EQ(speed_->isPaused(), row.move == Pause || (row.engine == 0.0f)) << row.what;
  }
  speed_->setSpeed(1.0f);
  // speed() follows the slider, not the value given: 1.0 is held as step 33, and 33 / (100 / 3) is
  // 0.99.
  EXPECT_FLOAT_EQ(speed_->speed(), 0.99f) << "the slider's truncated step";
  EXPECT_EQ(JEditor::Manager::instance()->busy(), 0);
}

TEST_F(JSpeedTest, TheInformationNamesTheVersionAndTheRunTimesVersion) {
  JEditor::ToolInfo* info = speed_->info();
  EXPECT_EQ(info->id(), "vesk/core/jspeed");
  EXPECT_EQ(info->version(), 1000000u);
  EXPECT_EQ(info->comment(), "JServer speed control. Built with JServer version 10007400.");
  EXPECT_FALSE(info->company().isEmpty());
  EXPECT_FALSE(info->copyright().isEmpty());
}

// This second tool gets the information but no user interface. The bars are counted before and
// after, since the editor's own tool already has one.
TEST_F(JSpeedTest, BeforeItsUserInterfaceTheToolShowsNoToolBar) {
  JEditor::JSpeedImpl early(*speed_->info());
  const int bars = mainWindow()->findChildren<QToolBar*>().size();
  early.onViewToolbar();
  EXPECT_FALSE(early.isPaused());
  EXPECT_EQ(mainWindow()->findChildren<QToolBar*>().size(), bars);
}

class JSpeedFromTwo : public JSpeedTest {
 protected:
  float startSpeed() const override { return 2.0f; }
};

// Step 66 would read back as 1.98, so an engine still at 2.0 shows that placing the slider does
// not write the truncated speed back.
TEST_F(JSpeedFromTwo, TheSliderStartsAtTheEnginesSpeed) {
  EXPECT_EQ(sliderValue(), 66);
  EXPECT_EQ(label(), "2");
  EXPECT_FLOAT_EQ(engineSpeed(), 2.0f) << "reading the engine changes nothing";
}

}  // namespace
}  // namespace JDataTest
