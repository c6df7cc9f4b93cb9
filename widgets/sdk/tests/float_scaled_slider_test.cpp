// The float editor driven by keys and the mouse: its range, labels and slider position, the exponent buttons
// and their limits, typed values committed once or refused with the messages, and the empty range.
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "widget_test_support.h"

namespace {

using WidgetsTest::questionTexts;
using WidgetsTest::typeInto;

class FloatScaledSliderTest : public ::testing::Test {
 protected:
  // The spy comes last, so signals sent while the slider is built or shown are not counted.
  FloatScaledSliderTest() : slider_(new FloatScaledSlider), window_(slider_), spy_(slider_, &FloatScaledSlider::valueChanged) {}

  QString minText() { return child<QLabel>("lblMin_")->text(); }
  QString maxText() { return child<QLabel>("lblMax_")->text(); }
  // The bar's own whole-number position, not the float: 50 is the middle of the shown range.
  int position() { return child<QSlider>("slider_")->value(); }
  FocusLineEdit* edit() { return child<FocusLineEdit>("edtValue_"); }
  QPushButton* up() { return child<QPushButton>("btnScaleUp_"); }
  QPushButton* down() { return child<QPushButton>("btnScaleDn_"); }
  template <class T>
  T* child(const char* name) {
    T* found = slider_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Declared first because window_ and spy_ are initialised from it.
  FloatScaledSlider* slider_;
  WidgetsTest::Window window_;
  QSignalSpy spy_;
};

TEST_F(FloatScaledSliderTest, StartsAtZeroWithAUnitRange) {
  EXPECT_EQ(slider_->objectName(), "ScaledSlider");
  // The range is a power of ten wide and centred on the value: with exponent 0 it is 1 wide, so 0
  // gives -0.5 to 0.5.
  EXPECT_EQ(minText(), "-0.5");
  EXPECT_EQ(maxText(), "0.5");
  EXPECT_EQ(edit()->text(), "0");
  EXPECT_EQ(position(), 50);
  EXPECT_TRUE(up()->isEnabled());
  EXPECT_TRUE(down()->isEnabled());
}

TEST_F(FloatScaledSliderTest, RangeIsClippedAtTheMinimum) {
  slider_->setMin(0.0f);
  slider_->setValue(0.3f);
  EXPECT_EQ(minText(), "0");
  EXPECT_EQ(maxText(), "0.8");
  // Around 0.3 the range would be -0.2 to 0.8, and the minimum cuts it to 0 to 0.8. The value lies
  // at 0.3 / 0.8 = 0.375 of that, which is truncated to 37.
  EXPECT_EQ(position(), 37);
  EXPECT_EQ(edit()->text(), "0.3");
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(FloatScaledSliderTest, SettersClampAndStaySilent) {
  // The last argument, exponent 5, is held to the maximum of 1. The range is then 10 wide, -5 to 5
  // around 0, and is cut to 0 to 5 by the minimum. Being at the top exponent also disables the up
  // button.
  slider_->setup(0.0f, 10.0f, -2, 1, 5);
  EXPECT_EQ(minText(), "0");
  EXPECT_EQ(maxText(), "5");
  EXPECT_FALSE(up()->isEnabled());
  EXPECT_TRUE(down()->isEnabled());
  slider_->setValue(20.0f);
  EXPECT_EQ(slider_->value(), 10.0f);
  slider_->setValue(-3.0f);
  EXPECT_EQ(slider_->value(), 0.0f);
  // Raising the minimum above the current value pulls the value up with it, still without a
  // signal.
  slider_->setMin(2.0f);
  EXPECT_EQ(slider_->value(), 2.0f);
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(FloatScaledSliderTest, ButtonsStepTheExponentUpToItsLimits) {
  // The limits asked for here, 7 and -5, do not widen the reach: the buttons stop at exponents 6
  // and -4, as the labels below show.
  slider_->setMaxExponent(7);
  slider_->setMinExponent(-5);
  // Six clicks go from exponent 0 to 6, where the range is 1000000 wide; the other two land on a
  // disabled button.
  for (int click = 0; click < 8; ++click) QTest::mouseClick(up(), Qt::LeftButton);
  EXPECT_FALSE(up()->isEnabled());
  EXPECT_EQ(minText(), "-500000");
  EXPECT_EQ(maxText(), "500000");
  // Ten clicks lead from 6 down to -4, a width of 0.0001, and two are to spare.
  for (int click = 0; click < 12; ++click) QTest::mouseClick(down(), Qt::LeftButton);
  EXPECT_FALSE(down()->isEnabled());
  EXPECT_TRUE(up()->isEnabled());
  EXPECT_EQ(minText(), "-5e-05");
  EXPECT_EQ(maxText(), "5e-05");
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(FloatScaledSliderTest, ReturnCommitsATypedValueOnceThoughTheFocusLeavesAfterwards) {
  typeInto(edit(), "0.25");
  QTest::keyClick(edit(), Qt::Key_Return);
  // Leaving the edit ends the editing a second time, and the text already committed must not be
  // sent again.
  QTest::keyClick(edit(), Qt::Key_Tab);
  EXPECT_FALSE(edit()->hasFocus());
  ASSERT_EQ(spy_.count(), 1);
  EXPECT_EQ(spy_.at(0).at(0).toFloat(), 0.25f);
  // A typed value moves the range to its own centre: 0.25 - 0.5 = -0.25 and 0.25 + 0.5 = 0.75.
  EXPECT_EQ(minText(), "-0.25");
  EXPECT_EQ(maxText(), "0.75");
  EXPECT_EQ(position(), 50);
}

TEST_F(FloatScaledSliderTest, RefusedTextsKeepTheValueWithTheirMessage) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"2000000", "Can't set value | Entered value 2e+06 is bigger than max value 1e+06"},
      {"-2000000", "Can't set value | Entered value -2e+06 is smaller than min value -1e+06"},
      {"4,5", "Can't set value | Entered value 4,5 is not a number"},
      {"abc", "Can't set value | Entered value abc is not a number"},
      {"nan", "Can't set value | Entered value nan is not a number"},
  };
  // The desktop's locale writes a decimal comma; the editor reads and shows numbers in the C locale.
  const QLocale desktop;
  // Set before the value, so that the number is also written to the edit under the German default.
  // The checks below do not abort the test, so the old locale is put back at the end.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  slider_->setValue(4.0f);
  for (const Case& c : cases) {
    // A new prompter for each text, so its list holds the message of this case alone.
    JEditor::ScriptedPrompter prompter;
    typeInto(edit(), c.typed);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(questionTexts(prompter), QStringList{c.message}) << c.typed;
    // A refused text is replaced by the value still held.
    EXPECT_EQ(edit()->text(), "4") << c.typed;
    EXPECT_EQ(slider_->value(), 4.0f) << c.typed;
  }
  EXPECT_EQ(spy_.count(), 0);
  typeInto(edit(), "4.5");
  QTest::keyClick(edit(), Qt::Key_Return);
  EXPECT_EQ(slider_->value(), 4.5f);
  EXPECT_EQ(edit()->text(), "4.5");
  QLocale::setDefault(desktop);
}

TEST_F(FloatScaledSliderTest, TheFocusTheMessageTakesShowsNoSecondMessage) {
  // This prompter moves the focus to another widget, as a real message box would. That focus loss
  // must not check the bad text again.
  WidgetsTest::FocusTakingPrompter prompter(window_.other());
  typeInto(edit(), "abc");
  QTest::keyClick(edit(), Qt::Key_Return);
  QTest::keyClick(edit(), Qt::Key_Tab);
  EXPECT_EQ(prompter.questions().size(), 1u);
  EXPECT_EQ(edit()->text(), "0");
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(FloatScaledSliderTest, ValueTakesTextNotYetCommitted) {
  typeInto(edit(), "2.5");
  EXPECT_EQ(spy_.count(), 0);
  // Reading the value commits the pending text first, so this getter emits. The second read finds
  // nothing pending and is silent.
  EXPECT_EQ(slider_->value(), 2.5f);
  EXPECT_EQ(spy_.count(), 1);
  EXPECT_EQ(slider_->value(), 2.5f);
  EXPECT_EQ(spy_.count(), 1);
}

TEST_F(FloatScaledSliderTest, AnUntouchedEditCommitsNothingThoughItShowsFewerDigits) {
  slider_->setValue(1234.5678f);
  // The edit shows six significant digits. Reading that text back on focus loss would turn
  // 1234.5678 into 1234.57.
  EXPECT_EQ(edit()->text(), "1234.57");
  edit()->setFocus();
  QTest::keyClick(edit(), Qt::Key_Tab);
  EXPECT_EQ(slider_->value(), 1234.5678f);
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(FloatScaledSliderTest, OneDragStepEmitsTwiceAndAKeyStepOnce) {
  QSlider* bar = child<QSlider>("slider_");
  QStyleOptionSlider option;
  // The option is filled by hand because QSlider's own initStyleOption is protected. The style
  // then says where the handle is, so the press lands on it.
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
  QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
  // Two handle widths are enough to move the bar to a new position in one step.
  QTest::mouseMove(bar, handle.center() + QPoint(handle.width() * 2, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, handle.center() + QPoint(handle.width() * 2, 0));
  ASSERT_EQ(spy_.count(), 2);
  EXPECT_EQ(spy_.at(0).at(0), spy_.at(1).at(0));
  EXPECT_GT(spy_.at(0).at(0).toFloat(), 0.0f);
  EXPECT_EQ(edit()->text(), QString::number(spy_.at(0).at(0).toFloat(), 'g', 6));
  // Unlike a typed value, a drag leaves the range where it is; it is not centred again on the new
  // value.
  EXPECT_EQ(maxText(), "0.5");

  spy_.clear();
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_Right);
  ASSERT_EQ(spy_.count(), 1);
}

TEST_F(FloatScaledSliderTest, AnEmptyRangeHasTheSliderAtItsStart) {
  // With both limits at 5 the range has no width to divide by, so the position is set to 0.
  slider_->setMin(5.0f);
  slider_->setMax(5.0f);
  EXPECT_EQ(minText(), "5");
  EXPECT_EQ(maxText(), "5");
  EXPECT_EQ(position(), 0);

  // Exponent -4 asks for ends 0.00005 either side of the value. Near 1000000 neighbouring floats
  // are 0.0625 apart, so both ends round to the value itself and the range is empty again.
  slider_->setup(-1000000.0f, 2000000.0f, -4, 6, -4);
  slider_->setValue(1000000.0f);
  EXPECT_EQ(minText(), "1e+06");
  EXPECT_EQ(maxText(), "1e+06");
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(slider_->value(), 1000000.0f);
}

// A form that holds a slider and takes its commits, as a property page does.
class SliderForm : public QWidget {
 public:
  SliderForm() : slider(new FloatScaledSlider(this)) {
    // A layout built with the widget as its parent installs itself, which is why layout() can be
    // used right away.
    new QVBoxLayout(this);
    layout()->addWidget(slider);
    layout()->addWidget(new QLineEdit(this));
    connect(slider, &FloatScaledSlider::valueChanged, this, &SliderForm::take);
  }
  ~SliderForm() override { ++*gone; }
  void take(float value) {
    EXPECT_EQ(*gone, 0) << "a commit into a form being destroyed";
    committed.push_back(value);
  }
  FloatScaledSlider* slider;
  std::vector<float> committed;
  std::shared_ptr<int> gone = std::make_shared<int>(0);
};

TEST(FloatScaledSliderGoing, DestroyingTheSliderOrItsWindowWhileItsEditHasTheFocusCommitsNothing) {
  for (const bool wholeWindow : {false, true}) {
    SCOPED_TRACE(wholeWindow ? "the window" : "the slider");
    JEditor::ScriptedPrompter prompter;
    auto* form = new SliderForm;
    form->show();
    QApplication::setActiveWindow(form);
    FocusLineEdit* edit = form->slider->findChild<FocusLineEdit*>(QStringLiteral("edtValue_"));
    ASSERT_NE(edit, nullptr);
    for (const char* typed : {"0.25", "abc"}) {
      typeInto(edit, typed);
      ASSERT_TRUE(edit->hasFocus());
      // The window is to be destroyed with 0.25 still typed and uncommitted, so this round ends
      // before the slider is replaced.
      if (wholeWindow) break;
      // Deleting the focused edit along with its slider takes the focus away, and that must not
      // count as the end of editing.
      delete form->slider;
      // The form gets a new slider for the next text, and the edit pointer must be looked up again
      // because the old edit is gone.
      form->slider = new FloatScaledSlider(form);
      form->layout()->addWidget(form->slider);
      edit = form->slider->findChild<FocusLineEdit*>(QStringLiteral("edtValue_"));
    }
    // Copied first, because the vector is a member and goes with the form.
    const std::vector<float> committed = form->committed;
    delete form;
    EXPECT_TRUE(committed.empty());
    EXPECT_TRUE(prompter.questions().empty()) << "no message for the bad text left in the edit";
  }
  JEditor::ScriptedPrompter prompter;
  // Without a parent the slider is itself the active window, so there is no form around it when it
  // is destroyed.
  auto* alone = new FloatScaledSlider;
  alone->show();
  QApplication::setActiveWindow(alone);
  typeInto(alone->findChild<FocusLineEdit*>(QStringLiteral("edtValue_")), "abc");
  delete alone;
  EXPECT_TRUE(prompter.questions().empty()) << "a slider that is a window of its own";
}

}  // namespace
