// The colour pickers driven by the mouse and keys: the two styles keeping the colour, the style menu for one
// picker or all of them, the colour dialog through the prompter, disabling, and the process-wide style kept
// in a property bag and, through the preferences manager, in the configuration store.
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <cstdlib>

#include "jemanager/service_keys.h"
#include "jewidgets/rgb_pref.h"
#include "jewidgets/rgba_picker.h"
#include "plugin_manager_impl.h"
#include "prefs_manager_impl.h"
#include "prefs_store.h"
#include "widget_test_support.h"

namespace {

using JEditor::RGBPref;

// The lookup is by object name and goes through all descendants, not just direct children. A miss
// is a non-fatal failure that prints the name, and the null pointer is still returned to the
// caller.
template <class T>
T* child(QWidget* widget, const char* name) {
  T* found = widget->findChild<T*>(QString::fromUtf8(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The three row labels tell which style is on screen: R, G, B or H, S, V.
QStringList rowLabels(QWidget* picker) {
  return {child<QLabel>(picker, "lbl1_")->text(), child<QLabel>(picker, "lbl2_")->text(),
          child<QLabel>(picker, "lbl3_")->text()};
}

// Opens the style menu with the button and picks the action with the mouse.
void pickStyle(QWidget* picker, const char* actionName) {
  // The click returns with the menu still open, which the next check relies on. A menu that ran
  // its own blocking loop would hold the test here.
  QTest::mouseClick(child<QPushButton>(picker, "btnStyle_"), Qt::LeftButton);
  QMenu* menu = child<QMenu>(picker, "menuStyle_");
  // A failed ASSERT in a helper leaves just the helper, so the calling test runs on and fails at
  // its own checks.
  ASSERT_TRUE(menu->isVisible());
  QAction* action = child<QAction>(picker, actionName);
  // Clicking inside the action's rectangle, rather than calling trigger(), sends the choice
  // through the menu's own mouse handling, which also closes it.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  EXPECT_FALSE(menu->isVisible());
}

// A colour that goes through whole-number hue, saturation and value can come back slightly off, so
// each colour channel may differ by 2. Alpha takes no part in that conversion and must match
// exactly. The casts to int keep the differences signed.
bool near(Maths::Color4b a, Maths::Color4b b) {
  return std::abs(int(a.red()) - int(b.red())) <= 2 && std::abs(int(a.green()) - int(b.green())) <= 2 &&
         std::abs(int(a.blue()) - int(b.blue())) <= 2 && a.alpha() == b.alpha();
}

class ColourPickerTest : public ::testing::Test {
 protected:
  // The spy is attached last, so it counts what happens after the picker is built and placed in
  // its window.
  ColourPickerTest()
      : picker_(new RGBPicker), window_(picker_), spy_(picker_, &RGBPicker::valueChanged) {}
  // The style is the process's: every test leaves it as it found it.
  ~ColourPickerTest() override { RGBPref::instance().read(Utils::Ref<JEditor::PropertyBag>()); }

  // Unpacks the colour carried by one emission. The index must be below spy_.count(), which is why
  // the tests assert the count before calling this.
  Maths::Color4b signalled(int index) { return spy_.at(index).at(0).value<Maths::Color4b>(); }

  // Must stay declared before window_ and spy_: members are initialised in declaration order, and
  // both take this pointer.
  RGBPicker* picker_;
  WidgetsTest::Window window_;
  QSignalSpy spy_;
};

TEST_F(ColourPickerTest, StartsWhiteInTheFormsLayout) {
  // White with full alpha has all four bytes at 255, so the check holds whatever the channel
  // order.
  EXPECT_EQ(picker_->value().value(), 0xFFFFFFFFu);
  EXPECT_EQ(rowLabels(picker_), (QStringList{"R", "G", "B"}));
  // Asks findChild directly, because child() would record a failure for the absence that is wanted
  // here.
  EXPECT_EQ(picker_->findChild<QSpinBox*>("spinAlpha_"), nullptr);
  // The sizes are lower bounds, so a platform style or font that needs more room still passes.
  EXPECT_GE(picker_->width(), 189);
  EXPECT_GE(picker_->height(), 112);
  EXPECT_EQ(child<QPushButton>(picker_, "btnSwatch_")->toolTip(), "Click for visual color chooser dialog");
  EXPECT_EQ(child<QPushButton>(picker_, "btnStyle_")->toolTip(), "Click to change input style");
  QStringList menuTexts;
  for (QAction* action : child<QMenu>(picker_, "menuStyle_")->actions()) menuTexts.append(action->text());
  EXPECT_EQ(menuTexts, (QStringList{"RGB Sliders", "HSV Sliders", "RGB Sliders (All)", "HSV Sliders (All)"}));
}

TEST_F(ColourPickerTest, SwitchingToHsvAndBackKeepsTheColourSilently) {
  picker_->setValue(Maths::Color4b(200, 100, 50));
  ASSERT_EQ(spy_.count(), 1);
  // Setting the colour the picker already holds emits nothing, so the count stays at one.
  picker_->setValue(Maths::Color4b(200, 100, 50));
  EXPECT_EQ(spy_.count(), 1);
  // Cleared so that the final count of zero covers the style switches alone.
  spy_.clear();

  pickStyle(picker_, "acHSVStyle_");
  EXPECT_EQ(picker_->style(), StyleHSV);
  EXPECT_EQ(rowLabels(picker_), (QStringList{"H", "S", "V"}));
  // Hue is an angle in whole degrees, and 360 would be the same as 0, so the first row ends at 359
  // while the other rows keep 255.
  EXPECT_EQ(child<QSlider>(picker_, "slider1_")->maximum(), 359);
  EXPECT_EQ(child<QSpinBox>(picker_, "spin1_")->maximum(), 359);
  EXPECT_EQ(child<QSpinBox>(picker_, "spin2_")->maximum(), 255);
  // Red is the largest channel and blue the smallest, so the hue is 60 * (100 - 50) / (200 - 50) =
  // 20.
  EXPECT_EQ(child<QSpinBox>(picker_, "spin1_")->value(), 20);
  EXPECT_TRUE(near(picker_->value(), Maths::Color4b(200, 100, 50)));

  pickStyle(picker_, "acRGBStyle_");
  EXPECT_EQ(picker_->style(), StyleRGB);
  EXPECT_EQ(child<QSpinBox>(picker_, "spin1_")->maximum(), 255);
  // Compared with a tolerance again, since the colour has now been to HSV and back.
  EXPECT_TRUE(near(picker_->value(), Maths::Color4b(200, 100, 50)));
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(ColourPickerTest, AGreyShowsHueZero) {
  // With three equal channels the hue is undefined, and QColor reports it as -1. The row must show
  // 0 instead.
  picker_->setValue(Maths::Color4b(128, 128, 128));
  picker_->setStyle(StyleHSV);
  EXPECT_EQ(child<QSpinBox>(picker_, "spin1_")->value(), 0);
  // An exact comparison works for a grey: with saturation 0 each channel is simply the value, 128,
  // and nothing is rounded.
  EXPECT_EQ(picker_->value().value(), Maths::Color4b(128, 128, 128).value());
}

TEST_F(ColourPickerTest, EachChangeOfASliderAndItsSpinBoxEmits) {
  QSlider* green = child<QSlider>(picker_, "slider2_");
  green->setFocus();
  // One single step down from 255 gives 254, in the green row alone.
  QTest::keyClick(green, Qt::Key_Left);
  // The slider and the spin box of a row follow each other, and each of the two changes emits. One
  // key press therefore gives two signals, both already carrying the new colour.
  ASSERT_EQ(spy_.count(), 2);
  EXPECT_EQ(signalled(0).value(), Maths::Color4b(255, 254, 255).value());
  EXPECT_EQ(signalled(1).value(), Maths::Color4b(255, 254, 255).value());
  EXPECT_EQ(child<QSpinBox>(picker_, "spin2_")->value(), 254);

  spy_.clear();
  QSpinBox* blue = child<QSpinBox>(picker_, "spin3_");
  blue->setFocus();
  // The same pairing from the other side: the key goes to the spin box and the slider follows.
  QTest::keyClick(blue, Qt::Key_Down);
  ASSERT_EQ(spy_.count(), 2);
  EXPECT_EQ(child<QSlider>(picker_, "slider3_")->value(), 254);
}

TEST_F(ColourPickerTest, TheAllActionsSwitchEveryPickerAndMarkThePreferencesChanged) {
  auto* second = new RGBAPicker;
  WidgetsTest::Window other(second);
  // This spy watches the shared preferences, while spy_ watches the first picker's colour.
  QSignalSpy changed(&RGBPref::instance(), &RGBPref::changed);

  pickStyle(picker_, "acHSVStyleGlobal_");
  EXPECT_EQ(picker_->style(), StyleHSV);
  EXPECT_EQ(second->style(), StyleHSV);
  // The switch also reaches the check mark in the menu of the picker that was not clicked.
  EXPECT_TRUE(child<QAction>(second, "acHSVStyleGlobal_")->isChecked());
  EXPECT_EQ(RGBPref::instance().displayStyle(), StyleHSV);
  EXPECT_EQ(changed.count(), 1);

  // The action without "Global" touches one picker: the other one, the shared style and the count
  // of changes stay as they were.
  pickStyle(second, "acRGBStyle_");
  EXPECT_EQ(second->style(), StyleRGB);
  EXPECT_EQ(picker_->style(), StyleHSV);
  EXPECT_EQ(RGBPref::instance().displayStyle(), StyleHSV);
  EXPECT_EQ(changed.count(), 1);

  // A picker made later starts from the shared style, HSV, and not from the RGB that the second
  // picker was last given.
  RGBPicker third;
  EXPECT_EQ(third.style(), StyleHSV);
  EXPECT_EQ(spy_.count(), 0);
}

TEST_F(ColourPickerTest, TheColourDialogGoesThroughThePrompter) {
  // The picker is not handed this object; having it in scope is enough for the dialog's question
  // to arrive here.
  JEditor::ScriptedPrompter prompter;
  QPushButton* swatch = child<QPushButton>(picker_, "btnSwatch_");
  // No answer is queued for this first click, and the colour must stay as it is.
  QTest::mouseClick(swatch, Qt::LeftButton);
  // Answering with the white already held is no change either, so it emits nothing.
  prompter.answerColour(QColor(255, 255, 255));
  QTest::mouseClick(swatch, Qt::LeftButton);
  EXPECT_EQ(spy_.count(), 0);

  prompter.answerColour(QColor(10, 20, 30));
  QTest::mouseClick(swatch, Qt::LeftButton);
  ASSERT_EQ(spy_.count(), 1);
  EXPECT_EQ(signalled(0).value(), Maths::Color4b(10, 20, 30).value());
  EXPECT_EQ(picker_->value().value(), Maths::Color4b(10, 20, 30).value());
  EXPECT_EQ(swatch->palette().color(QPalette::Button), QColor(10, 20, 30));
  // Three clicks asked three times, including the two that left the colour alone.
  ASSERT_EQ(prompter.questions().size(), 3u);
  EXPECT_EQ(prompter.questions()[0].kind, JEditor::Prompter::Kind::Colour);
  EXPECT_EQ(prompter.questions()[0].caption, "RGBColorPicker");
}

TEST_F(ColourPickerTest, DisablingLeavesTheStyleButton) {
  auto* alpha = new RGBAPicker;
  WidgetsTest::Window other(alpha);
  // The cast gives the list one element type, and both pickers are then disabled through the base
  // class pointer.
  for (RGBPicker* picker : {picker_, static_cast<RGBPicker*>(alpha)}) {
    // In Qt a child of a disabled widget is disabled too, so the style button can stay usable only
    // if the picker disables its other controls one by one.
    picker->setEnabled(false);
    for (const char* name : {"slider1_", "slider2_", "slider3_"}) {
      EXPECT_FALSE(child<QSlider>(picker, name)->isEnabled()) << name;
    }
    for (const char* name : {"spin1_", "spin2_", "spin3_"}) {
      EXPECT_FALSE(child<QSpinBox>(picker, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(child<QPushButton>(picker, "btnSwatch_")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(picker, "btnStyle_")->isEnabled());
  }
  EXPECT_FALSE(child<QSlider>(alpha, "sliderAlpha_")->isEnabled());
  EXPECT_FALSE(child<QSpinBox>(alpha, "spinAlpha_")->isEnabled());
}

TEST_F(ColourPickerTest, ThePlainPickerIsOpaqueAndTheAlphaPickerKeepsAlpha) {
  picker_->setValue(Maths::Color4b(1, 2, 3, 4));
  // The picker drops the alpha and holds an opaque (1, 2, 3), so the same argument with alpha 4
  // differs from it again and emits a second time.
  picker_->setValue(Maths::Color4b(1, 2, 3, 4));
  EXPECT_EQ(spy_.count(), 2);
  EXPECT_EQ(picker_->value().value(), Maths::Color4b(1, 2, 3).value());

  auto* alpha = new RGBAPicker;
  WidgetsTest::Window other(alpha);
  EXPECT_GE(alpha->height(), 135);
  QSignalSpy alphaSpy(alpha, &RGBPicker::valueChanged);
  alpha->setValue(Maths::Color4b(1, 2, 3, 4));
  alpha->setValue(Maths::Color4b(1, 2, 3, 4));
  // With the alpha kept, the second call matches the stored value and stays silent.
  ASSERT_EQ(alphaSpy.count(), 1);
  EXPECT_EQ(alpha->value().value(), Maths::Color4b(1, 2, 3, 4).value());
  EXPECT_EQ(child<QSlider>(alpha, "sliderAlpha_")->value(), 4);

  JEditor::ScriptedPrompter prompter;
  // The first answer equals the current colour and is silent; the second changes it. Together with
  // the earlier setValue that makes two signals.
  prompter.answerColour(QColor(1, 2, 3, 4));
  prompter.answerColour(QColor(5, 6, 7, 8));
  QPushButton* swatch = child<QPushButton>(alpha, "btnSwatch_");
  QTest::mouseClick(swatch, Qt::LeftButton);
  QTest::mouseClick(swatch, Qt::LeftButton);
  ASSERT_EQ(alphaSpy.count(), 2);
  EXPECT_EQ(alphaSpy.at(1).at(0).value<Maths::Color4b>().value(), Maths::Color4b(5, 6, 7, 8).value());
  EXPECT_EQ(prompter.questions()[0].caption, "RGBAColorPicker");
}

TEST_F(ColourPickerTest, TheStyleTravelsInAPropertyBag) {
  // The two signals differ: a read that alters the style emits changedDisplayStyle, but never
  // changed in this test.
  QSignalSpy changed(&RGBPref::instance(), &RGBPref::changed);
  QSignalSpy styles(&RGBPref::instance(), &RGBPref::changedDisplayStyle);
  EXPECT_EQ(RGBPref::instance().name(), "Core/Widgets/RGBPicker");

  Utils::Ref<JEditor::PropertyBag> stored = JEditor::PropertyBag::create();
  stored->setString("DisplayStyle", "HSV");
  RGBPref::instance().read(stored);
  EXPECT_EQ(RGBPref::instance().displayStyle(), StyleHSV);
  EXPECT_EQ(picker_->style(), StyleHSV);
  EXPECT_EQ(styles.count(), 1);

  QString written;
  ASSERT_TRUE(RGBPref::instance().write()->getString("DisplayStyle", written));
  EXPECT_EQ(written, "HSV");

  for (const char* text : {"hsv", "HSV ", "", "RGB"}) {
    // Goes back to HSV before each text, so that ending at RGB shows the text was applied and not
    // left over from the previous round.
    RGBPref::instance().read(stored);
    Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString("DisplayStyle", text);
    RGBPref::instance().read(bag);
    EXPECT_EQ(RGBPref::instance().displayStyle(), StyleRGB) << text;
  }
  RGBPref::instance().read(stored);
  // A null bag resets the style to RGB, which is also how the fixture's destructor restores it.
  RGBPref::instance().read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(RGBPref::instance().displayStyle(), StyleRGB);
  ASSERT_TRUE(RGBPref::instance().write()->getString("DisplayStyle", written));
  EXPECT_EQ(written, "RGB");
  EXPECT_EQ(changed.count(), 0);
}

// The builders the library registered when it loaded, as start-up takes them: once per process.
const Utils::Vector<JEditor::Builder*>& linkedBuilders() {
  static const Utils::Vector<JEditor::Builder*> linked = JEditor::takeLinkedBuilders();
  return linked;
}

QString storedStyle(const Utils::Ref<JEditor::PropertyBag>& bag) {
  QString text = QStringLiteral("<none>");
  if (bag) bag->getString("DisplayStyle", text);
  return text;
}

TEST_F(ColourPickerTest, TheStyleIsAnApplicationPageLoadedFromTheStoreAndSavedOnAnAllChange) {
  RGBPref& pref = RGBPref::instance();
  EXPECT_FALSE(pref.createPage()) << "a page builder without a page";
  Utils::Ref<JEditor::PluginManagerImpl> plugins(new JEditor::PluginManagerImpl);
  const Utils::Vector<JEditor::Builder*>& linked = linkedBuilders();
  // A new plugin manager is filled by hand from the list, so the preferences manager made later
  // can find the page.
  for (uint32_t i = 0; i < linked.count(); ++i) plugins->registerBuilder(linked[i]);
  ASSERT_EQ(plugins->findBuilder(JEditor::TypeKey::kAppPrefsPage, "Core/Widgets/RGBPicker"),
            static_cast<JEditor::Builder*>(&pref))
      << "loaded before any manager: registered at start-up";

  const QString prefix = JEditor::appPrefsPrefix(pref.name());
  Utils::Ref<JEditor::PropertyBag> stored = JEditor::PropertyBag::create();
  stored->setString("DisplayStyle", "HSV");
  // Written before the preferences manager exists, because its constructor is what loads the page.
  JEditor::writeBagToStore(prefix, stored);
  Utils::Ref<JEditor::PrefsManagerImpl> prefs(new JEditor::PrefsManagerImpl(*plugins, nullptr));
  EXPECT_EQ(pref.displayStyle(), StyleHSV);
  EXPECT_EQ(picker_->style(), StyleHSV);

  QSignalSpy changed(prefs.get(), &JEditor::PrefsManager::appPrefsChanged);
  pickStyle(picker_, "acHSVStyle_");
  // The picker ends in RGB while the stored and shared style is still HSV, which sets up the next
  // step.
  pickStyle(picker_, "acRGBStyle_");
  EXPECT_EQ(changed.count(), 0) << "one picker's own style is no preference";
  EXPECT_EQ(storedStyle(JEditor::readBagFromStore(prefix)), "HSV");

  // The picker already shows RGB, so what this click changes is the shared style, and that change
  // is written to the store.
  pickStyle(picker_, "acRGBStyleGlobal_");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(storedStyle(JEditor::readBagFromStore(prefix)), "RGB") << "saved at once";

  // Puts the style in memory back to HSV without saving it. The RGB seen after the second manager
  // is built can then only have come from the store.
  pref.read(stored);
  Utils::Ref<JEditor::PrefsManagerImpl> restarted(new JEditor::PrefsManagerImpl(*plugins, nullptr));
  EXPECT_EQ(pref.displayStyle(), StyleRGB) << "the saved style comes back at the next start";
  EXPECT_EQ(changed.count(), 1);
}

TEST(ColourSignals, AreQueuedAcrossTheEventLoop) {
  RGBPicker picker;
  QSignalSpy spy(&picker, &RGBPicker::valueChanged);
  Maths::Color4b received;
  QObject::connect(&picker, &RGBPicker::valueChanged, &picker, [&](Maths::Color4b c) { received = c; },
                   Qt::QueuedConnection);
  // The direct connection of the spy is served at once, but the queued one needs the colour copied
  // into an event, which requires a registered type.
  picker.setValue(Maths::Color4b(9, 8, 7));
  // Still the default-constructed colour, whose value is 0: the queued call waits for the event
  // loop.
  EXPECT_EQ(received.value(), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(received.value(), Maths::Color4b(9, 8, 7).value());
  // Looking a type up by its name works only after it has been registered, so these lines check
  // the registration itself.
  EXPECT_EQ(QMetaType::fromName("Maths::Color4b"), QMetaType::fromType<Maths::Color4b>());
  EXPECT_TRUE(QMetaType::fromName("Maths::Vec2f").isValid());
  EXPECT_TRUE(QMetaType::fromName("Maths::Vec3f").isValid());
  EXPECT_TRUE(QMetaType::fromName("Maths::Quat4f").isValid());
}

}  // namespace
