// The simulator dialog's parameter panels: a control's change reaches the panel's driver at once and nothing
// else's, a panel without a driver ignores its controls, letting go of a driver leaves the controls as they
// were, the cycle type follows the radio buttons, and the stack raises the panel of a kind.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_test_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/vec3f_picker.h"
#include "simulation/sd_widget.h"

namespace {

using JEditor::CircleSimDriver;
using JEditor::LineSimDriver;
using JEditor::SimDriver;
using Maths::Vec3f;

class SimPanels : public JDataTest::Editor {};

TEST_F(SimPanels, TheCirclePanelEditsItsDriverAndIgnoresItsControlsWithoutOne) {
  JEditor::SimCircleWidgetImpl panel;
  // The panel makes the driver and edits it from then on. The reference held here keeps the driver
  // alive for the checks after the panel has let go of it.
  const Utils::Ref<SimDriver> made = panel.createDriver();
  auto* circle = dynamic_cast<CircleSimDriver*>(made.get());
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(panel.fssSpeed_->value(), 6.2831855f);
  EXPECT_FLOAT_EQ(panel.v3fAxis_->value().y, 1.0f);
  QSignalSpy changes(circle, &SimDriver::changed);
  // Sending the signal stands for a user's change without moving the control itself, so what is
  // tested is the connection from the control to the driver.
  emit panel.fssRadius_->valueChanged(2.5f);
  emit panel.v3fAxis_->valueChanged(Vec3f(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_FLOAT_EQ(circle->radius(), 2.5f);

  panel.clearDriver();
  EXPECT_FLOAT_EQ(panel.fssSpeed_->value(), 6.2831855f) << "the controls keep the last values";
  emit panel.fssSpeed_->valueChanged(1.0f);
  EXPECT_FLOAT_EQ(circle->speed(), 6.2831855f) << "a panel without a driver edits nothing";

  const Utils::Ref<CircleSimDriver> other(new CircleSimDriver);
  other->setRadius(4.0f);
  // Showing a driver loads its values into the controls. The panel must already have left the
  // first driver by then, or the loading would edit it.
  panel.setDriver(other);
  EXPECT_FLOAT_EQ(panel.fssRadius_->value(), 4.0f);
  EXPECT_EQ(changes.count(), 2) << "showing another driver does not edit the first";

  // Disabling reaches the controls but leaves the panel itself enabled, so the tests ask the
  // controls and not the panel.
  panel.setEnabled(false);
  EXPECT_TRUE(panel.isEnabled());
  EXPECT_FALSE(panel.fssRadius_->isEnabled());
  EXPECT_FALSE(panel.v3fAxis_->findChild<FloatScaledSlider*>()->isEnabled()) << "the axis's own sliders";
}

TEST_F(SimPanels, TheLinePanelsRadioButtonsSetTheCycleType) {
  JEditor::SimLineWidgetImpl panel;
  const Utils::Ref<SimDriver> made = panel.createDriver();
  auto* line = dynamic_cast<LineSimDriver*>(made.get());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(panel.rbRepeat_->isChecked());
  QSignalSpy changes(line, &SimDriver::changed);
  panel.rbRepeat_->click();
  EXPECT_EQ(changes.count(), 0) << "the checked button again sets the same type";
  // One click switches two buttons, Repeat off and Bounce on, but the driver must report a single
  // change.
  panel.rbBounce_->click();
  EXPECT_EQ(line->mode(), LineSimDriver::Bounce);
  EXPECT_EQ(changes.count(), 1);

  const Utils::Ref<LineSimDriver> repeating(new LineSimDriver);
  // The buttons go back to Repeat because another driver is shown, not because of a click, so the
  // earlier driver must keep Bounce.
  panel.setDriver(repeating);
  EXPECT_TRUE(panel.rbRepeat_->isChecked()) << "the shown driver's type";
  EXPECT_EQ(line->mode(), LineSimDriver::Bounce);
}

TEST_F(SimPanels, TheStackRaisesThePanelOfAKindAndIgnoresAKindWithout) {
  JEditor::SDWidgetStack stack(nullptr, "SDWidgets");
  // The panels are children of the stack, which deletes them when it goes out of scope, so the
  // test does not delete them.
  auto* blank = new JEditor::SimBlankWidgetImpl(&stack);
  auto* circle = new JEditor::SimCircleWidgetImpl(&stack);
  stack.addSimWidget(JEditor::SimTypeNone, blank);
  stack.addSimWidget(JEditor::SimTypeCircle, circle);
  stack.raiseWidget(JEditor::SimTypeCircle);
  EXPECT_EQ(stack.visiblePanel(), circle);
  // No panel was added for this kind, so the circle's panel stays in front.
  stack.raiseWidget(JEditor::SimTypeLine);
  EXPECT_EQ(stack.visiblePanel(), circle);
  stack.raiseWidget(JEditor::SimTypeNone);
  EXPECT_EQ(stack.visiblePanel(), blank);
  // The blank panel has no parameters to edit and gives a null driver.
  EXPECT_FALSE(blank->createDriver());
}

}  // namespace
