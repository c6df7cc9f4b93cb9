// The class combo over a real database: what it lists and in which order, how a selection maps to an entry,
// the user's picks and the two refusals, the refills on the scene-data tool's announcements, the two buttons.
#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "jejwidgets/class_combo.h"
#include "jserver/zone.h"
#include "prereq_fixture.h"

namespace JDataTest {
namespace {

// Both texts are compared with questions() character by character, so the double space after
// <null> counts.
const QString kNullPick =
    "Invalid choice | You may not set this object to <null>  as its parent does not support it. Please reselect.";
const QString kUnnamedPick =
    "Invalid choice | You cannot select <unnamed> - this is reserved for objects set through non-JEditor "
    "mechanisms. Please reselect.";

// Refuses whatever it is asked about, so the entries that remain in a combo are those that never
// go through a filter.
class RejectAll : public ClassComboFilter {
 public:
  bool accept(const J::Object&) override { return false; }
};

// Gives the tests a database with four named groups, an unnamed one and a zone, and records the
// selection signals of the combos made by groupCombo(). The database and the fake editor come from
// the base fixture.
class ClassComboTest : public PrereqFixture {
 protected:
  void SetUp() override {
    // Has to run first, as the objects below are created in the base fixture's database.
    PrereqFixture::SetUp();
    // The names are out of order and of mixed case, so that sorting by character code (C, a, b)
    // differs from creation order and from sorting without regard to case (a, b, C). The leading
    // underscores of the last one make it internal for the fake tool.
    for (const char* name : {"b", "a", "C", "__hidden"}) groups_.push_back(J::Group::create(name, database_));
    // Kept in a member because it has no name by which group() could find it again.
    unnamed_ = J::Group::create("", database_);
    zone_ = J::Zone::create("zone", database_);
  }

  // A combo of groups whose selection changes are recorded.
  std::unique_ptr<ClassCombo> groupCombo(QWidget* parent = nullptr) {
    auto combo = std::make_unique<ClassCombo>(parent);
    // Connected before the class type is set, so a signal sent by the first fill would be recorded
    // as well.
    QObject::connect(combo.get(), &ClassCombo::selectionChanged,
                     [this](const J::Object& object) { signalled_.push_back(object); });
    combo->setClassType(J::Group::classType());
    return combo;
  }
  // The child is found by its object name. If the combo renames it, findChild() returns null and
  // the dereference is invalid.
  static QComboBox& box(ClassCombo& combo) { return *combo.findChild<QComboBox*>("combo_"); }
  static QPushButton& button(ClassCombo& combo, const char* name) { return *combo.findChild<QPushButton*>(name); }
  // The base name must be spelled out, because this function hides the fixture's pick() of the
  // same name.
  static void pick(ClassCombo& combo, const QString& text) { PrereqFixture::pick(box(combo), text); }
  J::Group group(const char* name) const { return J::Group::find(name, database_); }

  std::vector<J::Group> groups_;
  J::Group unnamed_;
  J::Zone zone_;
  std::vector<J::Object> signalled_;
};

TEST_F(ClassComboTest, ClassTypeZeroListsNothingNotEvenTheNullEntry) {
  ClassCombo combo;
  EXPECT_FALSE(button(combo, "btnProps_").isEnabled());
  EXPECT_FALSE(button(combo, "btnNew_").isEnabled());
  combo.setClassType(0);
  EXPECT_EQ(box(combo).count(), 0);
  // The group exists in the database, yet with no class listed it cannot become the selection.
  combo.setSelection(group("a"));
  EXPECT_FALSE(combo.selection().valid());
}

TEST_F(ClassComboTest, ListsTheNullEntryAndUnnamedFirstThenTheNamesByCharacterCode) {
  const int marksBefore = manager_.busyMarks;
  auto combo = groupCombo();
  EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>", "C", "a", "b"}));
  // The fill must show the busy state at least once, and the next check makes sure that each begin
  // was matched by an end.
  EXPECT_GT(manager_.busyMarks, marksBefore);
  EXPECT_EQ(manager_.busy(), 0);

  // Changing these settings leaves the list as it stands; the second setClassType(), with the same
  // type, refills it and brings both into effect.
  combo->setShowUnnamed(false);
  combo->setNullText("<none>");
  EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>", "C", "a", "b"})) << "only a refill changes it";
  combo->setClassType(J::Group::classType());
  EXPECT_EQ(entries(box(*combo)), QStringList({"<none>", "C", "a", "b"}));
}

// The null and unnamed entries are not put to the filter. The reference count shows shared
// ownership: 2 while the test and the combo both hold the filter, 1 after the combo is gone.
TEST_F(ClassComboTest, AFilterRejectingEverythingLeavesTheTwoFirstEntriesAndIsReleasedWithTheCombo) {
  Ref<RejectAll> filter(new RejectAll);
  {
    auto combo = groupCombo();
    combo->setFilter(filter.get());
    EXPECT_EQ(combo->filter(), Ref<ClassComboFilter>(filter.get()));
    combo->setClassType(J::Group::classType());
    EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>"}));
    EXPECT_EQ(filter->refCount(), 2u);
  }
  EXPECT_EQ(filter->refCount(), 1u);
}

// The cases run in order on one combo, and the selection left by one is the old selection of the
// next. Moving or removing a case changes what its successors expect.
TEST_F(ClassComboTest, SetSelectionShowsTheEntryAndSignalsWhenTheRequestDiffersFromTheOldSelection) {
  auto combo = groupCombo();
  struct Case {
    const char* what;
    // The object asked for, which may differ from the one that ends up selected.
    J::Object request;
    bool showUnnamed;
    QString shown;
    J::Object selected;
    bool signalled;
  };
  const J::Object hidden = group("__hidden");
  const std::vector<Case> cases = {
      {"a listed object", group("a"), true, "a", group("a"), true},
      {"the same again", group("a"), true, "a", group("a"), false},
      {"an internal object", hidden, true, "<null>", J::Object(), true},
      {"an object of another class", zone_, true, "<null>", J::Object(), true},
      {"an unnamed object", unnamed_, true, "<unnamed>", unnamed_, true},
      // The request is the old selection: no signal, though the selection became null.
      {"an unnamed object again, unnamed hidden", unnamed_, false, "<null>", J::Object(), false},
      {"a listed object once more", group("b"), true, "b", group("b"), true},
      {"an unnamed object, unnamed hidden", unnamed_, false, "<null>", J::Object(), true},
      {"a null handle", J::Object(), true, "<null>", J::Object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    combo->setShowUnnamed(c.showUnnamed);
    // Clears the signals of the previous case, so the count below belongs to this request alone.
    signalled_.clear();
    combo->setSelection(c.request);
    EXPECT_EQ(box(*combo).currentText(), c.shown);
    EXPECT_TRUE(combo->selection() == c.selected);
    ASSERT_EQ(signalled_.size(), c.signalled ? 1u : 0u);
    if (c.signalled) {
      // The signal carries the resulting selection and not the request: asking for the internal
      // group announces a null handle.
      EXPECT_TRUE(signalled_[0] == c.selected);
    }
  }
}

TEST_F(ClassComboTest, ANullTextSetAfterTheFillFallsBackToTheFirstEntry) {
  auto combo = groupCombo();
  combo->setSelection(group("b"));
  // The list still shows <null>, so a search for the new text finds no entry and the combo has to
  // fall back to index 0.
  combo->setNullText("<none>");
  combo->setSelection(J::Object());
  EXPECT_EQ(box(*combo).currentIndex(), 0);
  EXPECT_EQ(box(*combo).currentText(), "<null>");
}

TEST_F(ClassComboTest, PickingANameSelectsItsObjectAndPickingTheNullEntryClearsIt) {
  auto combo = groupCombo();
  pick(*combo, "C");
  EXPECT_TRUE(combo->selection() == group("C"));
  // Home moves to the first entry, which is the null entry, by way of the keyboard as a user
  // would.
  QTest::keyClick(&box(*combo), Qt::Key_Home);
  EXPECT_FALSE(combo->selection().valid());
  ASSERT_EQ(signalled_.size(), 2u);
  EXPECT_TRUE(signalled_[0] == group("C"));
  EXPECT_FALSE(signalled_[1].valid());
  // Both picks are permitted, so no message may appear.
  EXPECT_TRUE(prompter_.questions().empty());
}

TEST_F(ClassComboTest, RefusedPicksTellWhyAndRestoreTheComboWithoutASignal) {
  auto combo = groupCombo();
  // The null entry stays in the list when null is not allowed; picking it is what gets refused.
  combo->setAllowNull(false);
  combo->setSelection(group("a"));
  // Drops the signal from selecting "a", so that the empty check at the end speaks for the two
  // refusals.
  signalled_.clear();

  // The first refusal must have put the combo back on "a" before the second pick; the two messages
  // are expected in this order.
  QTest::keyClick(&box(*combo), Qt::Key_Home);
  pick(*combo, "<unnamed>");
  EXPECT_EQ(questions(), QStringList({kNullPick, kUnnamedPick}));
  EXPECT_EQ(box(*combo).currentText(), "a");
  EXPECT_TRUE(combo->selection() == group("a"));
  EXPECT_TRUE(signalled_.empty());
}

TEST_F(ClassComboTest, RefillsOnCreationAndDestructionKeepingTheSelection) {
  auto combo = groupCombo();
  combo->setSelection(group("b"));
  const J::Group made = J::Group::create("B", database_);
  // Creating the group does not reach the combo by itself; the tool's announcement triggers the
  // refill. "B" lands before "C" because capitals have lower character codes.
  emit data_->objectLifetime(made, true);
  EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>", "B", "C", "a", "b"}));
  EXPECT_EQ(box(*combo).currentText(), "b");

  // The tool announces a destruction before the engine removes the object.
  J::Group a = group("a");
  // The group still exists when this is announced, but its name must be gone from the list when
  // the entries are read below.
  emit data_->objectLifetime(a, false);
  a.destroy();
  EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>", "B", "C", "b"}));
  EXPECT_EQ(box(*combo).currentText(), "b");

  J::Group b = group("b");
  // The reverse order, with the object gone before the announcement. It was also the selected one,
  // so the combo has to fall back to the null entry.
  b.destroy();
  emit data_->objectLifetime(b, false);
  EXPECT_EQ(entries(box(*combo)), QStringList({"<null>", "<unnamed>", "B", "C"}));
  EXPECT_EQ(box(*combo).currentText(), "<null>");
  EXPECT_FALSE(combo->selection().valid());
}

// Starts from a case in which both buttons are on and then takes away one condition at a time. The
// two buttons part ways in places: without a writable file, or with the combo disabled, New goes
// off while Properties stays on.
TEST_F(ClassComboTest, TheNewButtonNeedsAllFourConditionsAndThePropertiesButtonItsThree) {
  FullBuilder full("JtMover", "Group", J::Group::classType());
  // Same class and label as the full builder but without the create and properties interfaces, so
  // any difference comes from those alone.
  PlainBuilder plain("JtMover", "Group", J::Group::classType());
  struct Case {
    const char* what;
    JEditor::Builder* builder;
    bool writable;
    bool newAllowed;
    bool enabled;
    bool propsAllowed;
    bool selected;
    bool newOn;
    bool propsOn;
  };
  const std::vector<Case> cases = {
      {"everything", &full, true, true, true, true, true, true, true},
      {"a builder without the interfaces", &plain, true, true, true, true, true, false, false},
      {"no builder", nullptr, true, true, true, true, true, false, false},
      {"no writable file", &full, false, true, true, true, true, false, true},
      {"New switched off", &full, true, false, true, true, true, false, true},
      {"the combo disabled", &full, true, true, false, true, true, false, true},
      {"Properties switched off", &full, true, true, true, false, true, true, false},
      {"no selection", &full, true, true, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new manager for each case starts with an empty registry; a builder from an earlier case
    // would otherwise still be found. It takes the fixture manager's place until the end of the
    // loop body.
    WidgetsTest::FakeManager manager;
    manager.plugins().addTool(QString::fromUtf8(JEditor::JData::kToolKey), data_);
    if (c.builder) manager.plugins().registerBuilder(c.builder);
    FakeJFileHandler files;
    manager.plugins().registerBuilder(&files);
    // The last argument means read-only, hence the negation.
    files.addItem(path("scene.j"), database_, JEditor::JFileItem::DatabaseFile, !c.writable);
    // Declared after the manager and the file handler, so it is destroyed before them.
    ClassCombo combo;
    combo.setClassType(J::Group::classType());
    combo.setNewButtonEnabled(c.newAllowed);
    combo.setEnabled(c.enabled);
    combo.setPropsButtonEnabled(c.propsAllowed);
    combo.setSelection(c.selected ? J::Object(group("a")) : J::Object());
    EXPECT_EQ(button(combo, "btnNew_").isEnabled(), c.newOn);
    EXPECT_EQ(button(combo, "btnProps_").isEnabled(), c.propsOn);
    // The list itself follows setEnabled(), also in the case where the Properties button stays
    // usable.
    EXPECT_EQ(box(combo).isEnabled(), c.enabled);
  }
}

TEST_F(ClassComboTest, PropertiesOpenFromADisabledComboOverTheModalDialogItLiesIn) {
  FullBuilder builder("JtMover", "Group", J::Group::classType());
  registerBuilder(builder);
  QDialog dialog;
  dialog.setModal(true);
  // Puts a plain widget between the combo and the dialog, to show that the tool is given the
  // enclosing dialog and not the direct parent.
  auto* page = new QWidget(&dialog);
  auto combo = groupCombo(page);
  combo->setSelection(group("a"));
  combo->setEnabled(false);
  ASSERT_TRUE(button(*combo, "btnProps_").isEnabled());
  QTest::mouseClick(&button(*combo, "btnProps_"), Qt::LeftButton);
  ASSERT_EQ(data_->shown.size(), 1u);
  EXPECT_EQ(data_->shown[0].classType, J::Group::classType());
  EXPECT_TRUE(data_->shown[0].object == group("a"));
  EXPECT_EQ(data_->shown[0].parent, &dialog);
  EXPECT_TRUE(data_->shown[0].modal);
  // The combo belongs to this pointer and is also a child of the page. Deleting it here removes it
  // from the page's children, so the dialog will not delete it again.
  combo.reset();

  auto alone = groupCombo();
  alone->setSelection(group("b"));
  QTest::mouseClick(&button(*alone, "btnProps_"), Qt::LeftButton);
  ASSERT_EQ(data_->shown.size(), 2u);
  // Outside a dialog there is no parent to pass on, and the request is not modal.
  EXPECT_EQ(data_->shown[1].parent, nullptr);
  EXPECT_FALSE(data_->shown[1].modal);
}

TEST_F(ClassComboTest, NewSelectsWhatTheToolCreatedUnderTheContext) {
  FullBuilder builder("JtMover", "Group", J::Group::classType());
  registerBuilder(builder);
  // The New button needs a writable file in addition to the builder registered above.
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  // Stands in for the user completing the creation dialog.
  data_->creator = [this] { return J::Group::create("fresh", database_); };
  auto combo = groupCombo();
  combo->setContext(zone_);
  ASSERT_TRUE(button(*combo, "btnNew_").isEnabled());
  QTest::mouseClick(&button(*combo, "btnNew_"), Qt::LeftButton);
  ASSERT_EQ(data_->created.size(), 1u);
  EXPECT_EQ(data_->created[0].classType, J::Group::classType());
  // For a creation the recorded object is the context, here the zone.
  EXPECT_TRUE(data_->created[0].object == zone_);
  EXPECT_EQ(box(*combo).currentText(), "fresh");
  // The fake tool announces the new group before it returns it, which refills the combo; the
  // selection must still be signalled just once.
  ASSERT_EQ(signalled_.size(), 1u);
  EXPECT_TRUE(signalled_[0] == group("fresh"));

  // Without a creator the tool returns a null handle, as for a cancelled dialog, and the combo
  // must keep its selection.
  data_->creator = nullptr;
  QTest::mouseClick(&button(*combo, "btnNew_"), Qt::LeftButton);
  EXPECT_EQ(box(*combo).currentText(), "fresh") << "a cancelled creation changes nothing";
}

TEST_F(ClassComboTest, TheTitleIsAPropertyAndHideBoxLeavesOnlyTheRow) {
  ClassCombo combo;
  EXPECT_EQ(combo.title(), "Title");
  // Goes through Qt's property system, which works only if the title is declared as a property
  // with a setter.
  combo.setProperty("title", QStringLiteral("Geom"));
  EXPECT_EQ(combo.property("title").toString(), "Geom");
  auto* frame = combo.findChild<QGroupBox*>("gbCCombo_");
  EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
  combo.hideBox();
  EXPECT_EQ(combo.title(), "");
  EXPECT_TRUE(frame->isFlat());
  // The margins drop from 10 to 0 so that the row fills the space the frame took.
  EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

}  // namespace
}  // namespace JDataTest
