// The region dialog over the sample with the region fixture ("R1", the unit box round the origin, shown by
// "R1 box"): the geometry tabs and "Box adjustment"; each corner's components stopping at the other corner's;
// a written corner having the instance's box measured again, an edit within 0.001 writing nothing; an empty
// box leaving the whole range open; a box beyond the range shown clamped without a write; a read-only
// dialog's pickers disabled.
#include <QtCore/QSignalBlocker>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

#include "asset_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/vec3f_picker.h"
#include "jserver/region.h"

namespace JDataTest {
namespace {

// Each test calls open() first, which fills the two picker pointers; axis() then reaches one
// component's slider in either. The region is read straight from the database to tell what was
// written from what the dialog shows.
class RegionDialog : public AssetDialogTest {
 protected:
  std::vector<std::string> addedScenes() const override { return {REGION_SCENE}; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    // A skip in the base only returns from the base, so this stops the lookups below, whose
    // assertion would otherwise fail a skipped test.
    if (IsSkipped()) return;
    region_ = J::Region::find("R1");
    ASSERT_TRUE(region_.valid() && regionBox().valid());
  }

  static J::Instance regionBox() { return J::Instance::find("R1 box"); }

  // False when the page or either picker is not found. The pointers belong to the dialog opened
  // last, so a test that closes it must open again before using them.
  bool open(bool readOnly = false) {
    QWidget* found = AssetDialogTest::open(region_, J::Region::classType(), "RegionBoxPPImpl", readOnly);
    if (!found) return false;
    minimum_ = widget<Vec3fPicker>(*found, "v3fMin_");
    maximum_ = widget<Vec3fPicker>(*found, "v3fMax_");
    return minimum_ && maximum_;
  }
  static FloatScaledSlider& axis(Vec3fPicker& picker, const char* name) {
    return *picker.findChild<FloatScaledSlider*>(QString::fromUtf8(name));
  }
  // How many times the tool announced the region's instance changed.
  int instanceAnnouncements(const QSignalSpy& spy) const {
    int count = 0;
    for (const QList<QVariant>& arguments : spy) count += arguments.at(0).value<J::Object>() == regionBox();
    return count;
  }

  J::Region region_;
  Vec3fPicker* minimum_ = nullptr;
  Vec3fPicker* maximum_ = nullptr;
};

TEST_F(RegionDialog, ShowsBothCornersUnderTheGeometryTabs) {
  ASSERT_TRUE(open());
  EXPECT_EQ(dialog_->objectName(), "RegionPropDlg");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Capabilities", "Instances", "Box", "Box adjustment"}));
  EXPECT_TRUE(minimum_->value().equals(Maths::Vec3f(-0.5f, -0.5f, -0.5f), 0.0f));
  EXPECT_TRUE(maximum_->value().equals(Maths::Vec3f(0.5f, 0.5f, 0.5f), 0.0f));
  EXPECT_EQ(minimum_->title(), "Minimum");
  EXPECT_EQ(maximum_->title(), "Maximum");
}

TEST_F(RegionDialog, EachCornerStopsAtTheOtherAndAWrittenCornerMeasuresTheInstanceAgain) {
  ASSERT_TRUE(open());
  activate(*dialog_);
  QSignalSpy announced(tool(), &JEditor::JData::objectChanged);
  // The minimum's upper limit is the maximum's x, 0.5, so 2 is refused with a message and nothing
  // is announced.
  type(axis(*minimum_, "fssX_"), "2");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 2 is bigger than max value 0.5");
  EXPECT_EQ(heard(), QStringList());

  type(axis(*minimum_, "fssX_"), "0.25");
  EXPECT_FLOAT_EQ(region_.box().min.x, 0.25f);
  EXPECT_EQ(heard(), QStringList{"object"});
  EXPECT_EQ(instanceAnnouncements(announced), 1);
  EXPECT_FLOAT_EQ(regionBox().box().min.x, 0.25f) << "the instance's box measured again";

  // The limit has moved with the edit: 0.1 would have fitted above the old minimum of -0.5 but
  // lies below the new 0.25.
  type(axis(*maximum_, "fssX_"), "0.1");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 0.1 is smaller than min value 0.25");
  EXPECT_FLOAT_EQ(region_.box().max.x, 0.5f);
  type(axis(*maximum_, "fssY_"), "3");
  EXPECT_FLOAT_EQ(region_.box().max.y, 3.0f);
  EXPECT_EQ(instanceAnnouncements(announced), 2);
  deactivate();
  EXPECT_TRUE(fileChanged());
}

TEST_F(RegionDialog, AnEditWithinAThousandthWritesNothingAndMeasuresNothing) {
  ASSERT_TRUE(open());
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(region_);
  QSignalSpy announced(tool(), &JEditor::JData::objectChanged);
  // The largest differences are 0.0009 for the minimum, in z, and 0.001 for the maximum, in y, the
  // edge of the tolerance; setting the pickers directly bypasses the typed entry.
  minimum_->setValue(Maths::Vec3f(-0.4995f, -0.5f, -0.5009f));
  maximum_->setValue(Maths::Vec3f(0.5f, 0.501f, 0.5f));
  EXPECT_FLOAT_EQ(region_.box().min.x, -0.5f);
  EXPECT_FLOAT_EQ(region_.box().max.y, 0.5f);
  EXPECT_TRUE(sameSnapshot(*before, region_));
  EXPECT_EQ(heard(), QStringList());
  EXPECT_EQ(announced.count(), 0);
}

TEST_F(RegionDialog, AnEmptyBoxLeavesTheWholeRangeOpenAndABoxBeyondItIsShownClampedWithoutAWrite) {
  const struct {
    const char* what;
    Maths::Box3f box;
    // The range ends at 10000 either way: the minimum x of -20000 shows as -10000, while an empty
    // box shows its minimum at the upper end.
    const char* shownMinX;
  } cases[] = {{"an empty box", Maths::Box3f(), "10000"},
               {"a box beyond the range", Maths::Box3f(-20000, 0, -20000, 30000, 1, 30000), "-10000"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(region_.setBox(test.box), 0u);
    const int steps = history().undoCount();
    ASSERT_TRUE(open());
    activate(*dialog_);
    // Makes the dialog take in the region again while active; moving the pickers to clamped values
    // must not be taken for an edit, which would write the box or add an undo step.
    dialog_->onObjectChanged(region_);
    deactivate();
    EXPECT_TRUE(region_.box() == test.box);
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_FALSE(fileChanged());
    EXPECT_EQ(axis(*minimum_, "fssX_").findChild<QLineEdit*>("edtValue_")->text(), test.shownMinX);
    const int asked = questionCount();
    activate(*dialog_);
    // For the empty box the shown minimum, 10000, would bar this value if it were a limit. The
    // minimum typed next, -9500, then lies under the new maximum, -9000.
    type(axis(*maximum_, "fssZ_"), "-9000");
    type(axis(*minimum_, "fssZ_"), "-9500");
    EXPECT_EQ(questionCount(), asked) << lastMessage();
    EXPECT_FLOAT_EQ(region_.box().max.z, -9000.0f);
    EXPECT_FLOAT_EQ(region_.box().min.z, -9500.0f);
    deactivate();
    dialog_->close();
    settle();
    // Clears the changed state, or the next case would fail its check that the file is unchanged.
    files().saveAll();
  }
}

TEST_F(RegionDialog, AReadOnlyDialogDisablesBothCorners) {
  ASSERT_TRUE(open(true));
  // One slider of each picker, on different axes, stands for its corner.
  EXPECT_FALSE(axis(*minimum_, "fssX_").isEnabled());
  EXPECT_FALSE(axis(*maximum_, "fssZ_").isEnabled());
}

}  // namespace
}  // namespace JDataTest
