// The zone analyser's and the portal checker's entries in the core plug-in's "Utilities" tool bar: the zone
// analyser's toggle over a table of events (the start, files with and without zones, toggles, a minimised
// window, its Close button, the project's close), its button's state and window after each; the portal
// checker's boxes over the sample and over portals made for each finding.
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>

#include <functional>

#include "analysis/zone_analyser_builder.h"
#include "analysis/zone_analyser_dlg_impl.h"
#include "dialog_support.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/portal.h"
#include "utility_support.h"

namespace JDataTest {
namespace {

// Each test starts with the plug-in's builder and its tool bar button already looked up, so the
// tests can drive the utility either through the button, as a user would, or through the builder's
// slots. The portal checker's tests build on the same set-up.
class Utilities : public DialogTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up returns here, so the lookups below do not run on an
    // editor that never started.
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // The cast gives null both when no utility is filed under the key and when it is of another
    // type; the assertion below catches either.
    zoneAnalyser_ = dynamic_cast<JEditor::ZoneAnalyserBuilder*>(utility("vesk/j_data/zoneanalyser"));
    ASSERT_TRUE(zoneAnalyser_) << "the plug-in files its utility";
    button_ = utilityEntry("Zone Analyser");
    ASSERT_TRUE(button_) << "the utility manager made its entry";
  }
  void TearDown() override {
    delete zoneAnalyser_->dialog();
    DialogTest::TearDown();
  }
  void openBase() {
    copyBuiltDatabase("base.j", "empty.j");
    openProject(writeProject("empty.jep", {path("empty.j")}));
  }

  JEditor::ZoneAnalyserBuilder* zoneAnalyser_ = nullptr;
  QAction* button_ = nullptr;
};

// One row of the table: run performs the event, then the three flags are compared with the
// button's enabled state, its checked state and the presence of a window. The event's text labels
// a failure, as all rows share one loop.
struct Step {
  const char* event;
  std::function<void()> run;
  bool enabled;
  bool on;
  bool open;
};

// The rows are cumulative: each starts from the state the one before left, so they can't be
// reordered or run singly. "its Close button", for example, needs the window that "toggled on,
// analysed" opened.
TEST_F(Utilities, TheZoneAnalysersButtonFollowsTheZonesAndItsWindow) {
  EXPECT_EQ(button_->toolTip(), "Analyse Zone efficiency");
  EXPECT_TRUE(button_->isCheckable());
  // Declared ahead of the table because two rows capture it by reference: "toggled on" stores the
  // window and the next row compares against it.
  JEditor::ZoneAnalyserDlgImpl* first = nullptr;
  const Step steps[] = {
      {"start", [] {}, false, false, false},
      {"a file without zones opens", [this] { openBase(); }, false, false, false},
      {"the sample opens", [this] { ASSERT_TRUE(openSample().valid()); }, true, false, false},
      {"toggled on", [&] {
         button_->trigger();
         first = zoneAnalyser_->dialog();
       }, true, true, true},
      {"minimised, then toggled on", [&] {
         first->showMinimized();
         // The slot is called directly because the button is already checked here, and triggering
         // it would toggle it off.
         zoneAnalyser_->toggled(true);
         EXPECT_EQ(zoneAnalyser_->dialog(), first) << "the same window";
         EXPECT_FALSE(first->isMinimized()) << "restored";
       }, true, true, true},
      {"toggled off", [this] {
         button_->trigger();
         settle();
       }, true, false, false},
      {"toggled on, analysed", [this] {
         button_->trigger();
         // Filling the report here gives "toggled on again" its meaning: an empty browser there
         // shows that this window was not reused.
         zoneAnalyser_->dialog()->findChild<QPushButton*>(QStringLiteral("btnAnalyse_"))->click();
       }, true, true, true},
      {"its Close button", [this] {
         // The window is closed from its own side, so the button has to come unchecked without
         // being clicked.
         zoneAnalyser_->dialog()->findChild<QPushButton*>(QStringLiteral("btnClose_"))->click();
         settle();
       }, true, false, false},
      {"toggled on again", [this] {
         button_->trigger();
         EXPECT_TRUE(zoneAnalyser_->dialog()->findChild<QTextBrowser*>()->toPlainText().isEmpty())
             << "a new window with an empty report";
       }, true, true, true},
      {"the project closes", [this] {
         bool closed = true;
         files().closeOpenFiles(&closed);
         settle();
       }, false, false, false},
      {"the sample opens again, toggled on", [this] {
         ASSERT_TRUE(openSample().valid());
         button_->trigger();
       }, true, true, true},
      {"a file without zones opens instead", [this] {
         bool closed = true;
         files().closeOpenFiles(&closed);
         openBase();
         settle();
       }, false, false, false},
  };
  for (const Step& step : steps) {
    // An ASSERT inside a row's lambda returns from that lambda only, so the checks below still run
    // for the row.
    step.run();
    EXPECT_EQ(button_->isEnabled(), step.enabled) << step.event;
    EXPECT_EQ(button_->isChecked(), step.on) << step.event;
    EXPECT_EQ(zoneAnalyser_->dialog() != nullptr, step.open) << step.event;
    if (zoneAnalyser_->dialog()) {
      EXPECT_TRUE(zoneAnalyser_->dialog()->isVisible()) << step.event;
    }
  }
}

// The builder's slots with no utility manager in the editor.
class UtilitiesAlone : public Editor {};

// Even without the manager, toggled(true) still makes the window and toggled(false) still gets rid
// of it.
TEST_F(UtilitiesAlone, WithoutAUtilityManagerTheSlotsDoNothing) {
  auto* builder = dynamic_cast<JEditor::ZoneAnalyserBuilder*>(utility("vesk/j_data/zoneanalyser"));
  ASSERT_TRUE(builder);
  builder->onJFileOpenCompleted();
  builder->clear();
  builder->toggled(true);
  ASSERT_TRUE(builder->dialog());
  builder->toggled(false);
  // No event loop runs in the test body, so pending deferred deletions are delivered by hand; the
  // null receiver means those of all objects.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(builder->dialog(), nullptr);
}

// The boxes the portal checker shows, each "caption / text".
class PortalChecker : public Utilities {
 protected:
  // Returns only the boxes of this run: the prompter keeps earlier questions, so reading starts at
  // the count taken before the trigger. With 1 recorded before and 6 added, indices 1 to 6 are
  // read.
  QStringList check() {
    const size_t asked = prompter_->questions().size();
    utilityEntry("Portal checker")->trigger();
    QStringList boxes;
    for (size_t i = asked; i < prompter_->questions().size(); ++i) {
      boxes.append(prompter_->questions()[i].caption + " / " + prompter_->questions()[i].text);
    }
    return boxes;
  }
};

TEST_F(PortalChecker, TheSamplesDoorsPassAndEachFindingHasItsBox) {
  ASSERT_TRUE(utilityEntry("Portal checker")->isEnabled());
  EXPECT_EQ(check(), QStringList{"Complete / Completed Portal check of 0 portals"}) << "nothing open";
  const J::Database sample = openSample();
  ASSERT_TRUE(sample.valid());
  EXPECT_EQ(check(), QStringList{"Complete / Completed Portal check of 2 portals"})
      << "the hall's and the garden's doors lead to each other";

  const J::Portal door = J::Portal::find("door");
  ASSERT_TRUE(door.valid());
  const J::Group hallRoot = zone("hall").root();
  J::PortalInstance::create("named only", door, hallRoot, sample).setNeighbourName("far door");
  // The empty name is what the box shows as '<unnamed>'.
  J::PortalInstance lonely = J::PortalInstance::create("", door, hallRoot, sample);
  J::PortalInstance self = J::PortalInstance::create("mirror", door, hallRoot, sample);
  self.setNeighbour(self);
  J::PortalInstance one = J::PortalInstance::create("one", door, hallRoot, sample);
  J::PortalInstance other = J::PortalInstance::create("other", door, hallRoot, sample);
  // The link is set one way only, so this pair yields two boxes: 'one' shares a zone with its
  // neighbour, and 'other' has no neighbour.
  one.setNeighbour(other);
  // This group is not placed under any zone's root, so portals in it belong to no zone.
  const J::Group loose = J::Group::create("loose", sample);
  J::PortalInstance::create("adrift", door, loose, sample).setNeighbour(J::PortalInstance::find("garden door"));
  // Both ends lack a zone here, which must not be taken for sharing one.
  J::PortalInstance::create("adrift too", door, loose, sample).setNeighbour(J::PortalInstance::find("adrift"));
  const QStringList boxes = check();
  // Five findings and the closing summary: one box each for 'named only', the unnamed portal,
  // 'mirror', 'one' and 'other'. The count catches surplus boxes, which the contains() checks
  // would miss.
  EXPECT_EQ(boxes.size(), 6);
  EXPECT_TRUE(boxes.contains("No neighbour / Portal 'named only' has no neighbour object, but refers to portal "
                             "'far door' - this is normalif the neighbour is in a different J file"));
  EXPECT_TRUE(boxes.contains("No neighbour / Portal '<unnamed>' has no neighbour object and doesn't refer to a "
                             "portal by name. This is abnormal."));
  EXPECT_TRUE(boxes.contains("Bad portal / Portal 'mirror' refers to itself. This is an ERROR."));
  EXPECT_TRUE(boxes.contains(
      "Bad portal / Portal 'one' and neighbour 'other' are both in the same zone 'hall'. This is an ERROR."));
  EXPECT_TRUE(boxes.contains("No neighbour / Portal 'other' has no neighbour object and doesn't refer to a portal "
                             "by name. This is abnormal."));
  // The sample's 2 portals and the 7 made above give 9; the summary comes after the findings.
  EXPECT_EQ(boxes.last(), "Complete / Completed Portal check of 9 portals")
      << "two in no zone are not in one zone";
}

}  // namespace
}  // namespace JDataTest
