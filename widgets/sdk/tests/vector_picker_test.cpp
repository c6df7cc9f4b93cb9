// The vector pickers driven through their sliders' edits: moves under and over 0.001 for each picker, the
// setters that emit or not, the quaternion's start; and the list selector moving items with its buttons.
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <functional>

#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "jewidgets/list_selector.h"
#include "jewidgets/quat4f_picker.h"
#include "jewidgets/vec2f_picker.h"
#include "jewidgets/vec3f_picker.h"
#include "widget_test_support.h"

namespace {

using WidgetsTest::typeInto;

// Works the vector pickers and the list selector through their child widgets, found by object
// name. For the pickers, text is typed into a slider's edit and committed with Return, then the
// picker's value, the slider's text and the count of signals are compared. One table lets the same
// test run over the two-, three- and four-component pickers; separate tests cover what differs
// between their setters. The list selector has a fixture that clicks rows and buttons and reads
// back both lists and the buttons' states.
FocusLineEdit* componentEdit(QWidget* picker, const char* slider) {
  auto* fss = picker->findChild<FloatScaledSlider*>(QString::fromUtf8(slider));
  return fss ? fss->findChild<FocusLineEdit*>(QStringLiteral("edtValue_")) : nullptr;
}

// The slider must exist: the edit is used without a check, unlike in typeComponent.
QString componentText(QWidget* picker, const char* slider) { return componentEdit(picker, slider)->text(); }

// The edit is committed by Return, not by the typing alone. A failed assertion leaves just this
// helper, and the calling test goes on.
void typeComponent(QWidget* picker, const char* slider, const QString& text) {
  FocusLineEdit* edit = componentEdit(picker, slider);
  ASSERT_NE(edit, nullptr) << slider;
  typeInto(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// The picker's value as its components, whatever its type.
std::vector<float> components(QWidget* picker) {
  // The casts are tried in turn, and a widget that is neither of the first two is taken for a
  // quaternion picker.
  if (auto* p = qobject_cast<Vec2fPicker*>(picker)) return {p->value().x, p->value().y};
  if (auto* p = qobject_cast<Vec3fPicker*>(picker)) return {p->value().x, p->value().y, p->value().z};
  auto* q = qobject_cast<Quat4fPicker*>(picker);
  return {q->value().x, q->value().y, q->value().z, q->value().w};
}

struct PickerKind {
  const char* name;
  std::function<QWidget*()> make;
  // The signal in its text form, because the pickers' signals have different types and one spy has
  // to serve them all.
  const char* signal;
  QSize size;
  // In the same order as start and as the result of components(), since one index is used for all
  // three.
  std::vector<const char*> sliders;
  std::vector<float> start;
};

const PickerKind kKinds[] = {
    {"Vec2fPicker", [] { return new Vec2fPicker; }, SIGNAL(valueChanged(Maths::Vec2f)), {275, 88},
     {"fssX_", "fssY_"}, {0, 0}},
    {"Vec3fPicker", [] { return new Vec3fPicker; }, SIGNAL(valueChanged(Maths::Vec3f)), {275, 120},
     {"fssX_", "fssY_", "fssZ_"}, {0, 0, 0}},
    {"Quat4fPicker", [] { return new Quat4fPicker; }, SIGNAL(valueChanged(Maths::Quat4f)), {275, 152},
     {"fssX_", "fssY_", "fssZ_", "fssW_"}, {0, 0, 0, 1}},
};

TEST(VectorPickers, MovesOfMoreThanAThousandthChangeTheirComponent) {
  for (const PickerKind& kind : kKinds) {
    QWidget* picker = kind.make();
    EXPECT_EQ(picker->objectName(), kind.name);
    EXPECT_EQ(picker->size(), kind.size) << kind.name;
    EXPECT_NE(picker->findChild<QLayout*>(QString(kind.name) + "Layout"), nullptr) << kind.name;
    EXPECT_EQ(picker->findChildren<FloatScaledSlider*>().size(), static_cast<qsizetype>(kind.sliders.size()));
    WidgetsTest::Window window(picker);
    QSignalSpy spy(picker, kind.signal);
    EXPECT_EQ(components(picker), kind.start) << kind.name;

    for (size_t i = 0; i < kind.sliders.size(); ++i) {
      const float start = kind.start[i];
      struct Move {
        float by;
        bool changes;
      };
      // Two moves just under the threshold, one on each side, then one just over it and a large
      // one. For w, which starts at 1, the first typed value is 1.0009 and must leave the
      // component at 1.
      for (const Move move : {Move{0.0009f, false}, Move{-0.0009f, false}, Move{0.0011f, true}, Move{0.25f, true}}) {
        const int before = spy.count();
        const float typed = start + move.by;
        typeComponent(picker, kind.sliders[i], QString::number(typed, 'g', 6));
        EXPECT_EQ(spy.count(), before + (move.changes ? 1 : 0)) << kind.name << " " << i << " by " << move.by;
        // Read back from the typed text, not taken from the sum: six digits may name a slightly
        // different float, and the comparison is exact.
        const float expected = move.changes ? QString::number(typed, 'g', 6).toFloat() : start;
        EXPECT_EQ(components(picker)[i], expected) << kind.name << " " << i << " by " << move.by;
        // Puts the component back so that the next move is measured from the start again. This
        // emits too, which is why the count is read afresh for each move.
        if (move.changes) typeComponent(picker, kind.sliders[i], QString::number(start));
      }
    }
  }
}

TEST(VectorPickers, Vec2SetValueMovesTheSlidersAndEmitsOnlyForAChange) {
  auto* picker = new Vec2fPicker;
  WidgetsTest::Window window(picker);
  QSignalSpy spy(picker, &Vec2fPicker::valueChanged);
  // Under the threshold, so the edit shows 0.0005 while the picker's value is still 0.
  typeComponent(picker, "fssX_", "0.0005");
  EXPECT_EQ(componentText(picker, "fssX_"), "0.0005");
  // The value is the same, so nothing is emitted, yet the slider must drop the leftover text.
  picker->setValue(Maths::Vec2f(0.0f, 0.0f));
  EXPECT_EQ(componentText(picker, "fssX_"), "0");
  EXPECT_EQ(spy.count(), 0);
  picker->setValue(Maths::Vec2f(0.0f, 2.0f));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<Maths::Vec2f>().y, 2.0f);
  EXPECT_EQ(componentText(picker, "fssY_"), "2");
}

TEST(VectorPickers, Vec3SetValueWithinAThousandthLeavesTheSliders) {
  auto* picker = new Vec3fPicker;
  WidgetsTest::Window window(picker);
  QSignalSpy spy(picker, &Vec3fPicker::valueChanged);
  typeComponent(picker, "fssX_", "0.0005");
  // x changes too little to move its slider, but the picker still stores 0.0008 exactly. The one
  // signal comes from z, which goes from 0 to 3.
  picker->setValue(Maths::Vec3f(0.0008f, 0.0f, 3.0f));
  EXPECT_EQ(componentText(picker, "fssX_"), "0.0005");
  EXPECT_EQ(componentText(picker, "fssZ_"), "3");
  EXPECT_EQ(picker->value().x, 0.0008f);
  ASSERT_EQ(spy.count(), 1);
  // x falls by 0.0008 and y rises by 0.0005: both are under the threshold, so there is no second
  // signal.
  picker->setValue(Maths::Vec3f(0.0f, 0.0005f, 3.0f));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(componentText(picker, "fssY_"), "0");

  // z is 3, above its new maximum of 2.5, and is pulled down to it.
  picker->setMax(Maths::Vec3f(1.0f, 2.0f, 2.5f));
  EXPECT_EQ(componentText(picker, "fssZ_"), "2.5");
  // Components are numbered 0 to 2, so these two indexes name none; the calls simply have to
  // return.
  picker->setMax(3, 1.0f);
  picker->setMin(-1, 1.0f);
}

TEST(VectorPickers, TheQuaternionStartsAtTheIdentityAndIsComparedAsARotation) {
  auto* picker = new Quat4fPicker;
  WidgetsTest::Window window(picker);
  QSignalSpy spy(picker, &Quat4fPicker::valueChanged);
  EXPECT_EQ(componentText(picker, "fssW_"), "1");
  EXPECT_EQ(picker->findChild<QGroupBox*>("gbPicker_")->title(), "Title");
  // Equal to the starting value, so it must be silent.
  picker->setValue(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(spy.count(), 0);
  // Not of unit length, about 0.707, and the picker keeps it as given: w is still 0.5 afterwards
  // instead of being scaled up.
  picker->setValue(Maths::Quat4f(0.5f, 0.0f, 0.0f, 0.5f));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(componentText(picker, "fssX_"), "0.5");
  EXPECT_EQ(picker->value().w, 0.5f);
  picker->setEnabled(false);
  for (FloatScaledSlider* slider : picker->findChildren<FloatScaledSlider*>()) EXPECT_FALSE(slider->isEnabled());
}

// Holds a shown list selector with a spy on its signal, and finds its lists and buttons by object
// name. The members are initialised in the order of their declaration, so selector_ has to stay in
// front of the window and the spy that are built from it.
class ListSelectorTest : public ::testing::Test {
 protected:
  ListSelectorTest() : selector_(new ListSelector), window_(selector_), spy_(selector_, &ListSelector::selectionChanged) {}

  QListWidget* box(const char* name) { return selector_->findChild<QListWidget*>(QString::fromUtf8(name)); }
  QStringList shown(const char* name) {
    QStringList texts;
    for (int row = 0; row < box(name)->count(); ++row) texts.append(box(name)->item(row)->text());
    return texts;
  }
  QPushButton* button(const char* name) { return selector_->findChild<QPushButton*>(QString::fromUtf8(name)); }
  // Add, Add All, Remove, Remove All.
  std::vector<bool> enabled() {
    return {button("btnAdd_")->isEnabled(), button("btnAddAll_")->isEnabled(), button("btnRemove_")->isEnabled(),
            button("btnRemoveAll_")->isEnabled()};
  }
  // The click goes to the viewport, because visualItemRect gives its rectangle in the viewport's
  // coordinates. The row must exist.
  void clickRow(const char* name, int row) {
    QListWidget* list = box(name);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }

  ListSelector* selector_;
  WidgetsTest::Window window_;
  QSignalSpy spy_;
};

TEST_F(ListSelectorTest, MovesItemsWithTheButtonsAndShowsThemSorted) {
  EXPECT_EQ(selector_->size(), QSize(442, 155));
  // Given out of order and with "b" twice; the list sorts them and keeps both.
  selector_->setAvailableItems({"c", "b", "a", "b"});
  EXPECT_EQ(shown("listAvailable_"), (QStringList{"a", "b", "b", "c"}));
  // Add needs a selected row, while Add All just needs something in the list.
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false}));

  clickRow("listAvailable_", 1);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false}));
  // One "b" row was selected, yet both leave the available list and a single "b" arrives.
  QTest::mouseClick(button("btnAdd_"), Qt::LeftButton);
  EXPECT_EQ(shown("listAvailable_"), (QStringList{"a", "c"}));
  EXPECT_EQ(shown("listSelected_"), QStringList{"b"});
  EXPECT_EQ(spy_.count(), 1);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, true}));

  // "a" and "c" join the "b" already there, and the result is sorted, not appended.
  QTest::mouseClick(button("btnAddAll_"), Qt::LeftButton);
  EXPECT_EQ(shown("listAvailable_"), QStringList());
  EXPECT_EQ(selector_->selectedItems(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, true}));

  clickRow("listSelected_", 0);
  // Holding Control adds row 2 to the selection, where a plain click would replace row 0. Remove
  // then takes "a" and "c" together and leaves "b".
  QTest::mouseClick(box("listSelected_")->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    box("listSelected_")->visualItemRect(box("listSelected_")->item(2)).center());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true}));
  QTest::mouseClick(button("btnRemove_"), Qt::LeftButton);
  EXPECT_EQ(shown("listAvailable_"), (QStringList{"a", "c"}));
  EXPECT_EQ(selector_->selectedItems(), QStringList{"b"});

  QTest::mouseClick(button("btnRemoveAll_"), Qt::LeftButton);
  EXPECT_EQ(shown("listAvailable_"), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(selector_->selectedItems(), QStringList());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false}));
  // One signal for each of the four button moves; filling the list and clicking rows added none.
  EXPECT_EQ(spy_.count(), 4);
}

TEST_F(ListSelectorTest, NewAvailableItemsLeaveTheSelectedOnes) {
  selector_->setAvailableItems({"x", "y"});
  QTest::mouseClick(button("btnAddAll_"), Qt::LeftButton);
  // "y" is offered again although it is already selected: the new items are not checked against
  // the other list.
  selector_->setAvailableItems({"y", "z"});
  EXPECT_EQ(shown("listAvailable_"), (QStringList{"y", "z"}));
  EXPECT_EQ(selector_->selectedItems(), (QStringList{"x", "y"}));
}

}  // namespace
