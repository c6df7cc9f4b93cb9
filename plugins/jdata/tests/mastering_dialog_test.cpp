// The mastering tool's window and its entry in the "Utilities" tool bar: the toggle over the project's life,
// the platforms filling and locking the limit fields, the Custom limits kept across a named platform and a
// restart, limits that do not parse or do not fit, load times renamed when the speed changes, and Calculate
// over the sample.
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <limits>

#include "dialog_support.h"
#include "mastering/clumper_builder.h"
#include "mastering/clumper_dlg_impl.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_obj_display_filter.h"
#include "mastering/clumper_pref.h"
#include "mastering/object_list.h"
#include "mastering/zone_list.h"
#include "utility_support.h"

namespace JDataTest {
namespace {

using JEditor::ClumperPref;

// Drives the window by two routes: the toggle test goes through the tool bar button and finds the
// window in builder_->dialog(), while the other tests build it with open() and hold the pointer
// themselves. The windows from open() take their starting values from the singleton pref_ and
// store them back there, and it lives on from one window to the next. A test that depends on the
// starting values sets them before open(), and reads what was stored after closeAndSettle().
class MasteringDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    builder_ = dynamic_cast<JEditor::ClumperBuilder*>(utility("vesk/j_data/masteringtool"));
    ASSERT_TRUE(builder_) << "the plug-in files its utility";
    button_ = utilityEntry("Mastering tool");
    ASSERT_TRUE(button_) << "the utility manager made its entry";
    // The settings of the windows the tests make: those of the tests' own copy of the plug-in's code.
    pref_ = ClumperPref::instance();
  }
  void TearDown() override {
    // Deleting null does nothing, so a test that ended with the button off passes through here;
    // one that stopped early has its window removed before the base class cleans up.
    delete builder_->dialog();
    DialogTest::TearDown();
  }

  // The window has no parent to delete it, so each caller ends it with closeAndSettle() and does
  // not use the pointer afterwards.
  JEditor::ClumperDlgImpl* open() {
    auto* dialog = new JEditor::ClumperDlgImpl(nullptr, "ClumperDlgImpl");
    dialog->show();
    return dialog;
  }
  // A combo box emits its activated signal for a user's choice and not for setCurrentText(), so
  // the slot is called by hand.
  static void choose(JEditor::ClumperDlgImpl& dialog, const char* platform) {
    dialog.comboPlatform_->setCurrentText(QString::fromUtf8(platform));
    dialog.onPlatformActivated(QString::fromUtf8(platform));
  }
  static void closeAndSettle(JEditor::ClumperDlgImpl* dialog) {
    dialog->close();
    settle();
  }

  JEditor::ClumperBuilder* builder_ = nullptr;
  QAction* button_ = nullptr;
  ClumperPref* pref_ = nullptr;
};

// One row of the toggle test's table: run is the action, and the three flags are what must hold
// right after it for the button's enabled and checked states and for a window being there.
struct Step {
  const char* event;
  std::function<void()> run;
  bool enabled;
  bool on;
  bool open;
};

// The rows form one continuous story on the same button, each starting where the one before ended,
// so they cannot be reordered or run alone.
TEST_F(MasteringDialog, TheButtonFollowsTheZonesAndTheWindow) {
  EXPECT_EQ(button_->toolTip(), "Calculate scene load times and memory requirements");
  EXPECT_TRUE(button_->isCheckable());
  const Step steps[] = {
      {"start", [] {}, false, false, false},
      {"the sample opens", [this] { ASSERT_TRUE(openSample().valid()); }, true, false, false},
      {"toggled on", [this] { button_->trigger(); }, true, true, true},
      {"calculated, then toggled off", [this] {
         // Filling the first window gives the later row count of 0 its meaning: a window kept
         // hidden and shown again would still have these rows.
         builder_->dialog()->btnCalculate_->click();
         EXPECT_GT(builder_->dialog()->zoneList()->topLevelItemCount(), 0);
         button_->trigger();
         settle();
       }, true, false, false},
      {"toggled on again", [this] {
         button_->trigger();
         EXPECT_EQ(builder_->dialog()->zoneList()->topLevelItemCount(), 0) << "a new window without a result";
         EXPECT_EQ(builder_->dialog()->windowTitle(), "Mastering Tool");
       }, true, true, true},
      {"its Close button", [this] {
         builder_->dialog()->btnClose_->click();
         settle();
       }, true, false, false},
      {"toggled on, the project closes", [this] {
         // The window is still open when its project goes, so this one step has to uncheck the
         // button, disable it and remove the window.
         button_->trigger();
         bool closed = true;
         files().closeOpenFiles(&closed);
         settle();
       }, false, false, false},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(button_->isEnabled(), step.enabled) << step.event;
    EXPECT_EQ(button_->isChecked(), step.on) << step.event;
    EXPECT_EQ(builder_->dialog() != nullptr, step.open) << step.event;
  }
}

TEST_F(MasteringDialog, NamedPlatformsFillAndLockTheFieldsAndCustomKeepsItsOwn) {
  pref_->setPlatformType(ClumperPref::Custom);
  pref_->setAccessSpeed(100);
  // The stored memory limit is in kilobytes and the field in megabytes, so 3072 shows as 3; the
  // speed is in kilobytes in both places.
  pref_->setMemoryLimit(3072);
  JEditor::ClumperDlgImpl* dialog = open();
  EXPECT_EQ(dialog->comboPlatform_->count(), 5);
  EXPECT_EQ(dialog->edtSpeed_->text(), "100");
  EXPECT_EQ(dialog->edtMemLimit_->text(), "3");
  EXPECT_TRUE(dialog->edtSpeed_->isEnabled());

  choose(*dialog, "PlayStation 2");
  EXPECT_EQ(dialog->edtSpeed_->text(), "500");
  EXPECT_EQ(dialog->edtMemLimit_->text(), "20");
  EXPECT_FALSE(dialog->edtSpeed_->isEnabled());
  EXPECT_FALSE(dialog->edtMemLimit_->isEnabled());
  EXPECT_EQ(dialog->memoryLimitBytes(), 20u * 1048576);
  EXPECT_EQ(dialog->accessSpeedBytes(), 500u * 1024);
  choose(*dialog, "Custom");
  EXPECT_EQ(dialog->edtSpeed_->text(), "500") << "left as they are";
  EXPECT_TRUE(dialog->edtSpeed_->isEnabled());
  EXPECT_TRUE(dialog->edtMemLimit_->isEnabled());

  // The named platform is left selected at closing, to show that its numbers are not written over
  // the stored 100 and 3072. Custom is set again before those two are read.
  choose(*dialog, "Xbox Debug Kit");
  closeAndSettle(dialog);
  EXPECT_EQ(pref_->platformType(), ClumperPref::XboxDebugKit);
  pref_->setPlatformType(ClumperPref::Custom);
  EXPECT_EQ(pref_->accessSpeed(), 100u) << "the Custom values stay as stored";
  EXPECT_EQ(pref_->memoryLimit(), 3072u);
}

TEST_F(MasteringDialog, LimitsThatDoNotParseCountZeroAndLimitsTooLargeTheLargest) {
  pref_->setPlatformType(ClumperPref::Custom);
  constexpr uint32_t kMostStored = std::numeric_limits<uint32_t>::max();
  // The fields become 64-bit byte counts and, in kilobytes, 32-bit settings, each with its own
  // ceiling. "1.5" is 1572864 bytes and is stored as 1536. 10000000 MB still fits the byte count,
  // but its 10240000000 KB pass 4294967295 and are stored as that. In the last row the byte counts
  // reach their ceiling too, the speed at the largest multiple of 1024.
  const struct {
    const char* memory;
    const char* speed;
    uint64_t memoryBytes;
    uint64_t speedBytes;
    uint32_t storedMemory;
    uint32_t storedSpeed;
  } cases[] = {
      {"abc", "abc", 0, 0, 0, 0},
      {"1.5", "250", 1572864, 256000, 1536, 250},
      {"10000000", "5000000000", 10000000ull * 1048576, 5000000000ull * 1024, kMostStored, kMostStored},
      {"1e30", "99999999999999999999999", std::numeric_limits<uint64_t>::max(),
       std::numeric_limits<uint64_t>::max() / 1024 * 1024, kMostStored, kMostStored},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.memory);
    JEditor::ClumperDlgImpl* dialog = open();
    dialog->edtMemLimit_->setText(QString::fromUtf8(test.memory));
    dialog->edtSpeed_->setText(QString::fromUtf8(test.speed));
    EXPECT_EQ(dialog->memoryLimitBytes(), test.memoryBytes);
    EXPECT_EQ(dialog->accessSpeedBytes(), test.speedBytes);
    closeAndSettle(dialog);
    EXPECT_EQ(pref_->memoryLimit(), test.storedMemory);
    EXPECT_EQ(pref_->accessSpeed(), test.storedSpeed);
  }
}

TEST_F(MasteringDialog, TheSettingsSurviveARestart) {
  JEditor::ClumperDlgImpl* dialog = open();
  EXPECT_TRUE(dialog->objectFilter()->chkEssential_->isChecked()) << "the defaults";
  EXPECT_FALSE(dialog->objectFilter()->chkDuplicate_->isChecked());
  EXPECT_EQ(dialog->comboPlatform_->currentText(), "PC");
  dialog->objectFilter()->chkDuplicate_->setChecked(true);
  dialog->objectFilter()->chkLuxury_->setChecked(false);
  choose(*dialog, "Custom");
  dialog->edtSpeed_->setText("300");
  dialog->edtMemLimit_->setText("2.5");
  closeAndSettle(dialog);

  // The singleton lives through the test, so the restart is acted out: an empty reference is read
  // before the written bag, since values still in memory could otherwise hide a setting missing
  // from it.
  const Utils::Ref<JEditor::PropertyBag> stored = pref_->write();
  pref_->read(Utils::Ref<JEditor::PropertyBag>());
  pref_->read(stored);
  dialog = open();
  EXPECT_TRUE(dialog->objectFilter()->chkDuplicate_->isChecked());
  EXPECT_FALSE(dialog->objectFilter()->chkLuxury_->isChecked());
  EXPECT_EQ(dialog->comboPlatform_->currentText(), "Custom");
  EXPECT_EQ(dialog->edtSpeed_->text(), "300");
  EXPECT_EQ(dialog->edtMemLimit_->text(), "2.5");
  closeAndSettle(dialog);
}

TEST_F(MasteringDialog, CalculateFillsTheZonesAndANewSpeedRenamesTheGroups) {
  ASSERT_TRUE(openSample().valid());
  JEditor::ClumperDlgImpl* dialog = open();
  choose(*dialog, "Custom");
  dialog->edtSpeed_->setText("0");
  dialog->spinScopeRadius_->setValue(0);
  dialog->btnCalculate_->click();
  ClumperHelpers::ZoneList* zones = dialog->zoneList();
  ASSERT_GT(zones->topLevelItemCount(), 0) << "\"<all>\": a summary per start zone";
  auto* summary = dynamic_cast<ClumperHelpers::SummaryItem*>(zones->topLevelItem(0));
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->childCount(), 2);
  QTreeWidgetItem* inScope = summary->child(0);
  EXPECT_EQ(inScope->text(0), "In-Scope (load time 0s)");
  ASSERT_EQ(inScope->childCount(), 1) << "radius 0: the start zone alone";

  const auto* start = dynamic_cast<ClumperHelpers::ClumperItem*>(inScope);
  const double bytes = static_cast<double>(start->size(ClumperHelpers::ClumperItem::kEssentialDisk));
  ASSERT_GT(bytes, 0.0);
  dialog->edtSpeed_->setText("1");
  // setText() emits neither textEdited nor editingFinished, so the slot is called by hand. At 1 KB
  // a second the time is the essential disk bytes over 1024: 2048 bytes would read 2s.
  dialog->onLimitsChanged();
  EXPECT_EQ(inScope->text(0), QStringLiteral("In-Scope (load time %1s)").arg(bytes / 1024, 0, 'g'));
  EXPECT_EQ(zones->topLevelItem(0), summary) << "not recalculated";

  zones->setCurrentItem(inScope->child(0));
  EXPECT_GT(dialog->objectList()->topLevelItemCount(), 0) << "the zone's objects";
  zones->setCurrentItem(inScope);
  EXPECT_EQ(dialog->objectList()->topLevelItemCount(), 0);
  closeAndSettle(dialog);
}

}  // namespace
}  // namespace JDataTest
