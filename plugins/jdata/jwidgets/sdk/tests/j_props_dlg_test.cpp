// The object properties dialog over real engine objects: its caption, the MaxScript button's conditions, its
// pages, the undo step of each stretch of editing while it is active, the ways it closes, and dialogParent.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "jdata_test_support.h"
#include "jejwidgets/j_props_dlg.h"

namespace {

using JEditor::JPropsDlg;

// Lets the test emit as a derived dialog does, and records what its objectChanged handler saw.
class TestDlg : public JPropsDlg {
 public:
  // Modal by default, because most tests keep the dialog on the stack: a modal one has no
  // WA_DeleteOnClose, while one that is not modal deletes itself when closed.
  TestDlg(const J::Object& object, bool readOnly, bool modal = true)
      : JPropsDlg(object, readOnly, QStringLiteral("Group"), nullptr, nullptr, "TestDlg", modal, {}) {}
  void emitChange(const J::Object& object) { emitObjectChanged(object); }
  // The emitting() state is noted before the base class acts, so the list tells whether a call
  // came during the dialog's own emitChange or from outside.
  void onObjectChanged(const J::Object& object) override {
    handled.append(emitting());
    JPropsDlg::onObjectChanged(object);
  }

  QList<bool> handled;
};

// A page that asks for the size given.
class SizedPage : public QWidget {
 public:
  explicit SizedPage(const QSize& size) : size_(size) {}
  QSize sizeHint() const override { return size_; }

 private:
  QSize size_;
};

QString nameShown(const JPropsDlg& dialog) {
  return dialog.findChild<QLineEdit*>(QStringLiteral("edtName_"))->text();
}

QPushButton* button(const JPropsDlg& dialog, const char* name) {
  return dialog.findChild<QPushButton*>(QString::fromUtf8(name));
}

class JPropsDlgTest : public JDataTest::DialogFixture {
 protected:
  // Shows the dialog and makes it the active window, which opens its change record.
  void activate(QWidget& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
  }
  // Another window becomes the active one.
  void deactivate() {
    // If other_ is already active this changes nothing, which is how a test deactivates twice
    // without a second event reaching the dialog.
    other_.show();
    QApplication::setActiveWindow(&other_);
  }

  QWidget other_;
};

TEST_F(JPropsDlgTest, TheCaptionNamesTheTypeTheObjectAndTheReadOnlyState) {
  // The caption is the type label, the shown name and " - properties", with " (read only)" added
  // for a read-only dialog. An object without a name shows as <unnamed> and a null one as <null>,
  // in the caption and in the name edit alike.
  const struct {
    const char* what;
    J::Object object;
    bool readOnly;
    const char* name;
    const char* caption;
  } cases[] = {
      {"named, read-only", group("Door"), true, "Door", "Group Door - properties (read only)"},
      {"named", group("Gate"), false, "Gate", "Group Gate - properties"},
      {"unnamed", group(nullptr), true, "<unnamed>", "Group <unnamed> - properties (read only)"},
      {"null", J::Object(), false, "<null>", "Group <null> - properties"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDlg dialog(c.object, c.readOnly);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.windowIconText(), c.caption);
    EXPECT_EQ(nameShown(dialog), c.name);
    // The name edit is read-only even when the dialog is not, as the name is shown here and not
    // edited.
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtName_"))->isReadOnly());
    EXPECT_EQ(dialog.readOnly(), c.readOnly);
    EXPECT_TRUE(dialog.object() == c.object);
  }
}

TEST_F(JPropsDlgTest, MaxScriptIsEnabledOnlyForAStoredObjectFromTheMaxExporterWhoseBuilderGivesAScript) {
  JDataTest::ScriptBuilder script(QStringLiteral("JtMover"), {QStringLiteral("a")});
  JDataTest::PlainBuilder plain(QStringLiteral("JtMover"), QStringLiteral("Group"), J::Group::classType());
  const J::Group fromMax = group("FromMax");
  markFromMax(fromMax);
  const J::Group fromEditor = group("FromEditor");
  JEditor::Markup::addCreateMarkup(fromEditor);
  // The first case meets all three conditions. The later ones break at least one: the creator, a
  // builder for the class, a script from that builder, or an object to read them from.
  const struct {
    const char* what;
    J::Object object;
    JEditor::Builder* builder;
    bool enabled;
  } cases[] = {
      {"all three hold", fromMax, &script, true},
      {"another creator", fromEditor, &script, false},
      {"no builder of the class", fromMax, nullptr, false},
      {"a builder without a script", fromMax, &plain, false},
      {"unnamed, so no creator and no class", group(nullptr), &script, false},
      {"null, not stored", J::Object(), &script, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.builder) manager_.plugins().registerBuilder(c.builder);
    TestDlg dialog(c.object, false);
    EXPECT_EQ(button(dialog, "btnMaxScript_")->isEnabled(), c.enabled);
    // The case without a builder needs the class to have none, so the script builder is taken out
    // again after each round.
    manager_.plugins().removeBuilder(&script);
  }
}

TEST_F(JPropsDlgTest, TheMaxScriptButtonRunsTheMaxScriptDialogOfTheObject) {
  JDataTest::ScriptBuilder script(QStringLiteral("JtMover"), {QStringLiteral("a"), QStringLiteral("b")});
  manager_.plugins().registerBuilder(&script);
  const J::Group door = group("Door");
  markFromMax(door);
  TestDlg dialog(door, false);
  QString shown;
  // Starts as the dialog so that the null found afterwards must have been written by the callback,
  // not left from the start.
  QWidget* parent = &dialog;
  prompter_.answerForm([&](QDialog& form) {
    shown = form.findChild<QLineEdit*>(QStringLiteral("edtScript_"))->text();
    parent = form.parentWidget();
    return int(QDialog::Accepted);
  });
  button(dialog, "btnMaxScript_")->click();
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].text, "MaxScriptDlgImpl");
  EXPECT_EQ(shown, "a; b");
  EXPECT_EQ(parent, nullptr);
}

TEST_F(JPropsDlgTest, TabsLoseTheirAcceleratorsAndTheDialogGrowsToTheLargestPageOnly) {
  TestDlg dialog(group("Door"), false);
  auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs_"));
  const QSize before = dialog.sizeHint();

  // The tab widget's minimum is the page's hint plus 10 each way, with the tab bar's height on
  // top: 420 by 300 gives 430 wide and 310 plus the bar high.
  dialog.addTab(new SizedPage(QSize(420, 300)), QStringLiteral("&Object"));
  EXPECT_EQ(tabs->tabText(0), "Object");
  EXPECT_EQ(tabs->minimumWidth(), 430);
  EXPECT_EQ(tabs->minimumHeight(), tabs->tabBar()->sizeHint().height() + 310);
  const QSize grown = dialog.size();
  EXPECT_EQ(grown, dialog.sizeHint());
  EXPECT_GT(grown.width(), before.width());
  EXPECT_GT(grown.height(), before.height());
  EXPECT_GE(grown.width(), 430);

  dialog.addTab(new SizedPage(QSize(100, 50)), QStringLiteral("Li&ghts"));
  EXPECT_EQ(tabs->tabText(1), "Lights");
  EXPECT_EQ(dialog.size(), grown) << "a smaller page leaves the size";
  EXPECT_EQ(tabs->minimumWidth(), 430);

  // Width and height grow separately: 200 is below the earlier 420, so 430 stays, while 400
  // exceeds 300 and raises the height to 410 plus the bar.
  dialog.addTab(new SizedPage(QSize(200, 400)), QStringLiteral("Tall"));
  EXPECT_EQ(tabs->minimumWidth(), 430) << "only the height grows";
  EXPECT_EQ(tabs->minimumHeight(), tabs->tabBar()->sizeHint().height() + 410);
  EXPECT_GT(dialog.size().height(), grown.height());

  // showTab disregards accelerator marks in the label it is given, so "&Object" finds "Object".
  // The last entry leaves tab 1 current, and the unknown label below must not move away from it.
  for (const auto& [label, index] : {std::pair{"Lights", 1}, {"&Object", 0}, {"Tall", 2}, {"L&ights", 1}}) {
    dialog.showTab(QString::fromUtf8(label));
    EXPECT_EQ(tabs->currentIndex(), index) << label;
  }
  dialog.showTab(QStringLiteral("Sounds"));
  EXPECT_EQ(tabs->currentIndex(), 1) << "no such tab";
}

TEST_F(JPropsDlgTest, EachActiveStretchWithEditsIsOneUndoStepAndOneWithoutNone) {
  J::Group door = group("Door");
  TestDlg dialog(door, false, false);
  // The dialog lives on the stack, so Qt must not delete it on close, as it would for one that is
  // not modal.
  dialog.setAttribute(Qt::WA_DeleteOnClose, false);

  activate(dialog);
  EXPECT_EQ(data_->tracked, 1);
  deactivate();
  EXPECT_EQ(data_->finished, 1);
  // finish ran, but the fake record found the same name as at activation and returned false, so no
  // step was added.
  EXPECT_EQ(manager_.history().undoCount(), 0) << "no edit, no step";

  activate(dialog);
  ASSERT_EQ(door.rename("Portal"), 0u);
  deactivate();
  EXPECT_EQ(manager_.history().undoCount(), 1);
  EXPECT_EQ(manager_.history().undoItem(0)->undoText(), "Undo Rename");

  activate(dialog);
  // The record compares the name at activation, "Portal", with the one at deactivation, "Arch2",
  // so the name in between leaves no step of its own.
  ASSERT_EQ(door.rename("Arch"), 0u);
  ASSERT_EQ(door.rename("Arch2"), 0u);
  deactivate();
  EXPECT_EQ(manager_.history().undoCount(), 2) << "two edits in one stretch make one step";
  // The record went with the deactivation before, so this one has nothing to finish: three
  // activations, three finishes.
  deactivate();
  EXPECT_EQ(data_->finished, 3) << "nothing held, nothing finished";
}

// Closing right after an edit, before any deactivation arrives, keeps the edit's undo step; closing with
// no edit adds none. The dialog closes once by each path.
TEST_F(JPropsDlgTest, ClosingByTheCloseButtonOrEscapeAddsTheHeldStepAndAnnouncesTheCloseOnce) {
  for (const bool escape : {false, true}) {
    for (const bool edit : {false, true}) {
      SCOPED_TRACE(std::string(escape ? "Escape" : "Close") + (edit ? ", edited" : ", not edited"));
      manager_.history().clear();
      J::Group door = group(edit ? (escape ? "EscE" : "CloseE") : (escape ? "Esc" : "Close"));
      // On the heap, as the dialog deletes itself on close; the QPointer turns null when that has
      // happened.
      QPointer<TestDlg> dialog = new TestDlg(door, false, false);
      QSignalSpy closed(dialog.data(), &JPropsDlg::dialogClosed);
      activate(*dialog);
      if (edit) {
        ASSERT_EQ(door.rename(escape ? "EscEdited" : "CloseEdited"), 0u);
      }
      if (escape) {
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(button(*dialog, "btnClose_"), Qt::LeftButton);
      }
      // Deletion on close is posted as a DeferredDelete event, and no event loop runs here to
      // deliver it, so the test sends it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(dialog.isNull()) << "a dialog that is not modal deletes itself";
      ASSERT_EQ(closed.count(), 1);
      EXPECT_TRUE(closed[0][0].value<J::Object>() == door);
      EXPECT_EQ(manager_.history().undoCount(), edit ? 1 : 0);
      deactivate();
    }
  }
}

TEST_F(JPropsDlgTest, TheDestructionOfItsObjectClosesItOnceAndDropsTheHeldRecord) {
  J::Group door = group("Door");
  J::Group gate = group("Gate");
  QPointer<TestDlg> dialog = new TestDlg(door, false, false);
  QSignalSpy closed(dialog.data(), &JPropsDlg::dialogClosed);
  // objectLifetime carries true for a creation and false for a destruction, and the dialog closes
  // on the second kind for its own object.
  QObject::connect(data_.get(), &JEditor::JData::objectLifetime, dialog.data(), &JPropsDlg::onObjectLifetime);
  activate(*dialog);
  const int finishedBefore = data_->finished;

  emit data_->objectLifetime(door, true);
  emit data_->objectLifetime(gate, false);
  EXPECT_TRUE(dialog->isVisible()) << "a creation, and another object's destruction, leave it open";

  // The rename makes the held record one that would report a change, so an undo count of 0 shows
  // that the record was dropped and not merely found unchanged.
  ASSERT_EQ(door.rename("Renamed"), 0u);
  emit data_->objectLifetime(door, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(data_->finished, finishedBefore) << "the record of a destroyed object is not finished";
  EXPECT_EQ(manager_.history().undoCount(), 0);
}

TEST_F(JPropsDlgTest, OnlyItsOwnObjectsChangesThatItDidNotEmitRefreshTheCaption) {
  J::Group door = group("Door");
  J::Group gate = group("Gate");
  TestDlg dialog(door, false);
  // Connecting the signal to the dialog's own handler brings its change back to it while it is
  // still emitting, the case in which it must not refresh.
  QObject::connect(&dialog, &JPropsDlg::objectChanged, &dialog, &JPropsDlg::onObjectChanged);
  QSignalSpy emitted(&dialog, &JPropsDlg::objectChanged);
  // The rename tells the dialog nothing, so the name edit keeps "Door" until a change is accepted
  // and serves as the mark of a refresh.
  ASSERT_EQ(door.rename("Portal"), 0u);

  dialog.onObjectChanged(gate);
  EXPECT_EQ(nameShown(dialog), "Door") << "another object";

  dialog.emitChange(door);
  EXPECT_EQ(emitted.count(), 1);
  EXPECT_EQ(dialog.handled, QList<bool>({false, true}));
  EXPECT_EQ(nameShown(dialog), "Door") << "its own change came back while it emitted";

  dialog.onObjectChanged(door);
  EXPECT_EQ(nameShown(dialog), "Portal");
  EXPECT_EQ(dialog.windowTitle(), "Group Portal - properties");
}

TEST_F(JPropsDlgTest, ANonModalDialogHasTheWindowHintsOfAToolDialogAndAModalOneTheCallersFlags) {
  TestDlg modal(group("Door"), false, true);
  EXPECT_TRUE(modal.isModal());
  EXPECT_FALSE(modal.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(modal.windowFlags() & Qt::WindowMinimizeButtonHint);

  TestDlg tool(group("Gate"), false, false);
  tool.setAttribute(Qt::WA_DeleteOnClose, true);
  EXPECT_FALSE(tool.isModal());
  for (const Qt::WindowType hint : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                    Qt::WindowMinimizeButtonHint, Qt::WindowContextHelpButtonHint}) {
    EXPECT_TRUE(tool.windowFlags() & hint) << hint;
  }
  tool.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(JPropsDlgTest, HelpAndReturnFollowTheDialogHelpers) {
  TestDlg dialog(group("Door"), false);
  manager_.help().setContext(&dialog, "J_Data/groupprops.html");
  activate(dialog);
  QSignalSpy closeClicks(button(dialog, "btnClose_"), &QPushButton::clicked);
  // Return in a dialog's line edit presses its default button. A hidden default button takes that
  // press, so Return neither clicks Close nor closes the dialog.
  QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("edtName_")), Qt::Key_Return);
  EXPECT_EQ(closeClicks.count(), 0) << "Return presses the hidden default button";
  EXPECT_TRUE(dialog.isVisible());
  button(dialog, "btnHelp_")->click();
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(manager_.help().shown, QStringList({"J_Data/groupprops.html", "J_Data/groupprops.html"}));
  deactivate();
}

TEST_F(JPropsDlgTest, DialogParentIsTheDialogAroundAWidgetNotTheWidgetItself) {
  TestDlg dialog(group("Door"), false);
  auto* page = new QWidget;
  auto* inner = new QLabel(QStringLiteral("deep"), page);
  // addTab takes the page into the dialog's tab widget, which gives page and label the dialog as
  // an ancestor and makes it their owner.
  dialog.addTab(page, QStringLiteral("Page"));
  EXPECT_EQ(JEditor::dialogParent(inner), &dialog);
  EXPECT_EQ(JEditor::dialogParent(page), &dialog);
  // The widget asked about is left out of the search, so a dialog is not its own answer; a widget
  // with no dialog above it, and null, give null.
  EXPECT_EQ(JEditor::dialogParent(&dialog), nullptr);
  QWidget topLevel;
  EXPECT_EQ(JEditor::dialogParent(&topLevel), nullptr);
  EXPECT_EQ(JEditor::dialogParent(nullptr), nullptr);
}

}  // namespace
