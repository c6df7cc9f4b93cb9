// The undo history over a model of a few values: a long generated run of edits, undos, redos, nested contexts,
// clears and trims checks after every step that undo and redo bring back each recorded state exactly; the
// steps that are dropped (while an item runs, while suspended, empty compounds); an item that throws; and the
// Edit entries, tool buttons and drop-down lists.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "history_manager_impl.h"
#include "jkit_testing/log_capture.h"

namespace {

using JEditor::HistoryContext;
using JEditor::HistoryItem;
using JEditor::HistoryManagerImpl;
using State = std::vector<int>;

// Sets one value of the model; undo puts back the value before.
class SetValue : public HistoryItem {
 public:
  // The item only stores its values and does not touch the model. The caller reads the old value
  // for `before` and writes the new one itself, as the history does not run redo() when an item is
  // added. The model is held by reference and must outlive any undo or redo.
  SetValue(State& model, size_t index, int before, int after, const QString& name)
      : model_(model), index_(index), before_(before), after_(after), name_(name) {}
  QString undoText() override { return name_; }
  // The prefix makes the two texts differ, so a test can tell which of them the history shows.
  QString redoText() override { return QStringLiteral("redo ") + name_; }
  void undo() override { model_[index_] = before_; }
  void redo() override { model_[index_] = after_; }

 private:
  State& model_;
  size_t index_;
  int before_;
  int after_;
  QString name_;
};

// An item whose undo and redo run what the test gives.
class ActionItem : public HistoryItem {
 public:
  // The action has no arguments and is called for undo and redo alike, so a counter or journal in
  // it records both directions.
  explicit ActionItem(std::function<void()> action, const QString& name = QStringLiteral("action"))
      : action_(std::move(action)), name_(name) {}
  QString undoText() override { return name_; }
  QString redoText() override { return name_; }
  void undo() override { action_(); }
  void redo() override { action_(); }

 private:
  std::function<void()> action_;
  QString name_;
};

// A step that changes nothing, for tests that look at counts, names and order alone.
Utils::Ref<HistoryItem> plainItem(const QString& name = QStringLiteral("step")) {
  return Utils::Ref<HistoryItem>(new ActionItem([] {}, name));
}

// The history the model should have: each step with the states before and after it.
struct Step {
  State before;
  State after;
  QString text;
};

// A context that is still open. Letting go of the last reference in `context` closes it, so
// whoever copies this struct also holds the context open.
struct OpenContext {
  Utils::Ref<HistoryContext> context;
  State before;
  QString text;
  // Turns true with the first edit inside, or when a filled inner context closes. A context closed
  // with false here leaves no step.
  bool filled = false;
};

// Runs random operations on the real history and on a plain model of it side by side. The model
// keeps full copies of the state for each step, while the history holds only items, so a mistake
// in the order or the number of items run shows as a difference in the values.
class GeneratedRun {
 public:
  // The initializer here replaces the default one at the member, so the bound under test is
  // `historySize`.
  explicit GeneratedRun(int historySize) : history_(historySize, 20), historySize_(historySize), model_(6, 0) {}

  // The ranges shift with the open contexts. With none open, 0-39 edits, 40-47 opens, 48-79
  // undoes, 80-97 redoes and 98-99 clears. With one or two open, 48-57 closes and 58-99 does
  // nothing but the check. With three open, 40-47 closes too, so nesting stays at three levels at
  // most.
  void run(int steps, unsigned seed) {
    std::mt19937 random(seed);
    for (int count = 0; count < steps; ++count) {
      const unsigned choice = random() % 100;
      if (choice < 40) {
        edit(random);
      } else if (choice < 48 && contexts_.size() < 3) {
        open(count);
      } else if (choice < 58 && !contexts_.empty()) {
        close();
      } else if (contexts_.empty() && choice < 80) {
        undo();
      } else if (contexts_.empty() && choice < 98) {
        redo();
      } else if (contexts_.empty()) {
        // Reached only with no context open. A clear also drops an open compound, and closing its
        // context afterwards is logged as an error, which this model does not follow.
        history_.clear();
        undoSteps_.clear();
        redoSteps_.clear();
      }
      // A failed ASSERT inside check() returns from check() alone. This wrapper ends the run at
      // the first step that differs, before later steps bury the cause.
      ASSERT_NO_FATAL_FAILURE(check()) << "after step " << count;
    }
  }

  int maxUndo = 0;
  int trims = 0;

 private:
  void edit(std::mt19937& random) {
    const size_t index = random() % model_.size();
    const int value = static_cast<int>(random() % 1000);
    // The copy must be taken before the value is written. The order below matters too: the item
    // reads the old value from the model, then the model changes, then record() takes the changed
    // model as the state after.
    const State before = model_;
    const QString name = QStringLiteral("set %1 to %2").arg(index).arg(value);
    history_.add(Utils::Ref<HistoryItem>(new SetValue(model_, index, model_[index], value, name)));
    model_[index] = value;
    record(before, name);
  }

  void open(int count) {
    const QString text = QStringLiteral("compound %1").arg(count);
    const QByteArray utf8 = text.toUtf8();
    // The state is copied at opening, so that one undo of the finished compound can be compared
    // with it however many edits came between.
    contexts_.push_back({history_.createContext(utf8.constData(), utf8.constData()), model_, text});
  }

  void close() {
    // This copy is a second reference, so pop_back() does not close the context yet. The
    // assignment of nullptr below drops the last one and closes it.
    OpenContext closing = contexts_.back();
    contexts_.pop_back();
    closing.context = nullptr;
    // Runs after the pop, so the compound counts as a step of the level around it: an outer
    // context is marked filled, and without one a real step is recorded.
    if (closing.filled) record(closing.before, closing.text);
  }

  // A step recorded at the level that is open: inside a context it only fills it.
  void record(const State& before, const QString& text) {
    if (!contexts_.empty()) {
      contexts_.back().filled = true;
      return;
    }
    undoSteps_.push_back({before, model_, text});
    // A new step ends the chance to redo. Edits inside a context do not get here, so the redo list
    // stays as it was until the outermost filled context closes.
    redoSteps_.clear();
    // With a bound of 25 the 26th step removes the oldest one from the front, and 25 are left.
    if (static_cast<int>(undoSteps_.size()) > historySize_) {
      undoSteps_.erase(undoSteps_.begin());
      ++trims;
    }
  }

  void undo() {
    // Called with an empty list as well. The history must then do nothing, which check() confirms
    // by the counts and the values.
    history_.undo();
    if (undoSteps_.empty()) return;
    EXPECT_EQ(model_, undoSteps_.back().before);
    redoSteps_.push_back(undoSteps_.back());
    undoSteps_.pop_back();
  }

  void redo() {
    history_.redo();
    if (redoSteps_.empty()) return;
    EXPECT_EQ(model_, redoSteps_.back().after);
    // No trim is needed here. Undo and redo move a step from one list to the other, so both
    // together hold no more than the bound.
    undoSteps_.push_back(redoSteps_.back());
    redoSteps_.pop_back();
  }

  void check() {
    // The counts are compared while contexts are open too, which shows that edits inside them are
    // not yet counted as steps.
    ASSERT_EQ(history_.undoCount(), static_cast<int>(undoSteps_.size()));
    ASSERT_EQ(history_.redoCount(), static_cast<int>(redoSteps_.size()));
    if (!undoSteps_.empty()) {
      // Index 0 is the step that the next undo takes, which is the back of the model's list.
      ASSERT_EQ(history_.undoItem(0)->undoText(), undoSteps_.back().text);
      // Inside a context the edits are not a step yet.
      if (contexts_.empty()) {
        ASSERT_EQ(model_, undoSteps_.back().after);
      }
    }
    if (!redoSteps_.empty()) {
      ASSERT_EQ(history_.redoItem(0)->undoText(), redoSteps_.back().text);
    }
    maxUndo = std::max(maxUndo, history_.undoCount());
  }

  HistoryManagerImpl history_{200, 20};
  int historySize_;
  State model_;
  std::vector<Step> undoSteps_;
  std::vector<Step> redoSteps_;
  // Declared after history_ and so destroyed before it. Contexts still open when a run ends are
  // closed while the history exists.
  std::vector<OpenContext> contexts_;
};

// The seeds are fixed and std::mt19937 gives the same numbers everywhere, so a failing seed and
// step can be run again as they were.
TEST(History, AGeneratedRunOfEditsUndosRedosContextsClearsAndTrimsRestoresEachRecordedStateExactly) {
  for (unsigned seed : {1u, 2u, 3u}) {
    GeneratedRun run(25);
    ASSERT_NO_FATAL_FAILURE(run.run(4000, seed)) << "seed " << seed;
    // Without these two checks the run could pass although it had not once filled or trimmed the
    // undo list.
    EXPECT_EQ(run.maxUndo, 25) << "the run reached the bound of the undo list";
    EXPECT_GT(run.trims, 0);
  }
}

TEST(History, NestedContextsMakeOneStepThatUndoesInnerFirstAndRedoesOuterFirst) {
  HistoryManagerImpl history(200, 20);
  std::vector<QString> journal;
  // The lambda keeps the bare pointer, which is fine for the string literals passed here, as they
  // last for the whole program.
  const auto item = [&journal](const char* name) {
    return Utils::Ref<HistoryItem>(new ActionItem([&journal, name] { journal.push_back(QString::fromUtf8(name)); }));
  };
  Utils::Ref<HistoryContext> outer = history.createContext("Move all", "Move all again");
  history.add(item("a1"));
  Utils::Ref<HistoryContext> inner = history.createContext("Move", "Move again");
  history.add(item("b1"));
  inner = nullptr;
  // Closing the inner context hands its compound to the outer one, so there is still no step. The
  // outer close makes the single step.
  EXPECT_EQ(history.undoCount(), 0);
  outer = nullptr;
  ASSERT_EQ(history.undoCount(), 1);
  EXPECT_EQ(history.undoItem(0)->undoText(), QString("Move all"));
  EXPECT_EQ(history.undoItem(0)->redoText(), QString("Move all again"));
  history.undo();
  history.redo();
  // The first two entries come from the undo, newest first, and the last two from the redo in the
  // order of recording.
  EXPECT_EQ(journal, (std::vector<QString>{"b1", "a1", "a1", "b1"}));
}

TEST(History, StepsAreDroppedWhileAnItemRunsWhileSuspendedAndWhenACompoundIsEmpty) {
  HistoryManagerImpl history(200, 20);
  QSignalSpy undoSignals(&history, &HistoryManagerImpl::undoAvailable);

  // An empty compound leaves the lists and the signals alone.
  history.createContext("nothing", "nothing");
  // The context above was a temporary, so it opened and closed within that one statement.
  EXPECT_EQ(history.undoCount(), 0);
  EXPECT_EQ(undoSignals.count(), 0);

  // An item added while an item's undo runs is dropped; the step is on the redo list.
  history.add(Utils::Ref<HistoryItem>(new ActionItem([&history] { history.add(plainItem("inner")); })));
  history.undo();
  // Had the inner item been recorded, the undo count would be 1 and the redo list would have been
  // emptied.
  EXPECT_EQ(history.undoCount(), 0);
  EXPECT_EQ(history.redoCount(), 1);

  // While suspended nothing is recorded, and a compound closed then is dropped; a context still closes.
  history.setSuspended(true);
  EXPECT_TRUE(history.suspended());
  history.add(plainItem());
  {
    // Opened while suspended, filled while not, and closed by the end of the scope while suspended
    // again. What counts for the compound is the state at its closing.
    Utils::Ref<HistoryContext> context = history.createContext("c", "c");
    history.setSuspended(false);
    history.add(plainItem());
    history.setSuspended(true);
  }
  EXPECT_EQ(history.undoCount(), 0);
  // The redo step from above is still there, so a dropped step does not empty the redo list
  // either.
  EXPECT_EQ(history.redoCount(), 1);
  history.setSuspended(false);

  // Three adds, two undos, one add: the first and the third are left, nothing to redo.
  history.clear();
  history.add(plainItem("1"));
  history.add(plainItem("2"));
  history.undo();
  history.add(plainItem("3"));
  EXPECT_EQ(history.redoCount(), 0);
  ASSERT_EQ(history.undoCount(), 2);
  EXPECT_EQ(history.undoItem(0)->undoText(), QString("3"));
  EXPECT_EQ(history.undoItem(1)->undoText(), QString("1"));
}

TEST(History, ClosingAContextWithNoCompoundOpenIsLogged) {
  JkitTesting::LogCapture capture;
  HistoryManagerImpl history(200, 20);
  Utils::Ref<HistoryContext> context = history.createContext("a", "a");
  history.add(plainItem());
  // The clear takes away the compound that `context` opened. Letting go of the reference below
  // then finds nothing to close, which gives the one error line.
  history.clear();
  context = nullptr;
  ASSERT_EQ(capture.errors->lines.size(), 1u);
  EXPECT_EQ(capture.errors->lines[0], "error|JEManager|Attempt to close non-existent compound history item");
  EXPECT_EQ(history.undoCount(), 0);
}

TEST(History, AnItemThatThrowsLeavesTheHistoryWorking) {
  HistoryManagerImpl history(200, 20);
  history.add(Utils::Ref<HistoryItem>(new ActionItem([] { throw std::runtime_error("no puppet"); }, "throws")));
  EXPECT_THROW(history.undo(), std::runtime_error);
  // The step changes lists although its item threw, so the same step can be tried from the other
  // side.
  EXPECT_EQ(history.redoCount(), 1);
  EXPECT_THROW(history.redo(), std::runtime_error);
  EXPECT_EQ(history.undoCount(), 1);
  int undone = 0;
  history.add(Utils::Ref<HistoryItem>(new ActionItem([&undone] { ++undone; })));
  // Items are dropped while another one runs. That this one is recorded shows that the history no
  // longer counts itself as running after the exception.
  EXPECT_EQ(history.undoCount(), 2);
  EXPECT_EQ(history.redoCount(), 0);
  history.undo();
  EXPECT_EQ(undone, 1);
  EXPECT_THROW(history.undo(), std::runtime_error);
  EXPECT_THROW(history.redo(), std::runtime_error);
  history.redo();
  // The list held the throwing step below the counting one. The two undos took the counter and
  // then the thrower, the two redos the thrower and then the counter.
  EXPECT_EQ(undone, 2);
}

// Tells when it is destroyed.
class MortalItem : public ActionItem {
 public:
  // The flag is held by reference and written from the destructor, so it must be alive when the
  // history lets go of the item.
  explicit MortalItem(bool& destroyed) : ActionItem([] {}), destroyed_(destroyed) {}
  ~MortalItem() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(History, TheUndoListKeepsTheNewestStepsOfItsBoundAndLetsGoOfTheOthers) {
  HistoryManagerImpl two(2, 20);
  bool firstDestroyed = false;
  two.add(Utils::Ref<HistoryItem>(new MortalItem(firstDestroyed)));
  two.add(plainItem("2"));
  two.add(plainItem("3"));
  // The history held the only reference, so the flag shows that the trimmed step was released and
  // not just hidden from the count.
  EXPECT_TRUE(firstDestroyed);
  ASSERT_EQ(two.undoCount(), 2);
  EXPECT_EQ(two.undoItem(1)->undoText(), QString("2"));

  // With a bound of zero the item is gone by the time add() returns.
  HistoryManagerImpl none(0, 20);
  bool destroyed = false;
  none.add(Utils::Ref<HistoryItem>(new MortalItem(destroyed)));
  EXPECT_EQ(none.undoCount(), 0);
  EXPECT_TRUE(destroyed);
}

// The Edit entries and tool buttons of a main window of the test's own.
class HistoryUI : public ::testing::Test {
 protected:
  void SetUp() override {
    // QApplication allows one instance per process, so one that exists already is used and is then
    // not destroyed by TearDown().
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argumentCount_, arguments_);
    window_ = std::make_unique<QMainWindow>();
    edit_ = window_->menuBar()->addMenu(QStringLiteral("&Edit"));
    toolBar_ = window_->addToolBar(QStringLiteral("Main"));
    history_.installUI(edit_, toolBar_, window_.get());
  }
  void TearDown() override {
    // Widgets must be gone before their QApplication, so the window goes first.
    window_.reset();
    application_.reset();
  }

  QAction* entry(int index) { return edit_->actions().at(index); }
  QToolButton* button(int index) {
    // The toolbar makes the widget for an action. The cast gives null when that widget is not a
    // tool button, so the test checks for it before use.
    return qobject_cast<QToolButton*>(toolBar_->widgetForAction(toolBar_->actions().at(index)));
  }
  QMenu* popup(const char* name) { return window_->findChild<QMenu*>(QString::fromUtf8(name)); }

  // QApplication keeps references to the argument count and array, so these members are declared
  // before application_ and outlive it.
  int argumentCount_ = 1;
  char program_[16] = "history_tests";
  char* arguments_[2] = {program_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QMainWindow> window_;
  QMenu* edit_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  HistoryManagerImpl history_{200, 20};
  State values_ = State(1, 0);
};

TEST_F(HistoryUI, TheEditEntriesAndButtonsNameTheNextStepAndAreEnabledOnlyWithOne) {
  ASSERT_EQ(edit_->actions().size(), 2);
  EXPECT_EQ(entry(0)->text(), QString("&Undo"));
  EXPECT_EQ(entry(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(entry(1)->text(), QString("&Redo"));
  EXPECT_EQ(entry(1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
  ASSERT_NE(button(0), nullptr);
  ASSERT_NE(button(1), nullptr);
  // The button opens the very menu that is found by name, so filling that menu is enough to test
  // the drop-down.
  EXPECT_EQ(button(0)->menu(), popup("UndoPopup"));
  EXPECT_EQ(button(1)->menu(), popup("RedoPopup"));
  for (int index : {0, 1}) {
    EXPECT_FALSE(entry(index)->isEnabled());
    EXPECT_FALSE(button(index)->isEnabled());
  }

  history_.add(plainItem("Move"));
  EXPECT_EQ(entry(0)->text(), QString("&Undo Move"));
  EXPECT_TRUE(entry(0)->isEnabled());
  EXPECT_EQ(button(0)->text(), QString("Undo Move"));
  EXPECT_TRUE(button(0)->isEnabled());
  EXPECT_EQ(entry(1)->text(), QString("&Redo"));

  // Triggering the entry runs the undo, and the name of the step moves from the Undo entry to the
  // Redo entry.
  entry(0)->trigger();
  EXPECT_EQ(entry(0)->text(), QString("&Undo"));
  EXPECT_FALSE(entry(0)->isEnabled());
  EXPECT_EQ(entry(1)->text(), QString("&Redo Move"));
  EXPECT_EQ(button(1)->text(), QString("Redo Move"));
  EXPECT_TRUE(button(1)->isEnabled());

  button(1)->click();
  EXPECT_EQ(history_.undoCount(), 1);
  EXPECT_FALSE(button(1)->isEnabled());
}

TEST_F(HistoryUI, TheDropDownsShowAtMostTheMenuSizeNewestFirstAndEntryIRunsIPlusOneSteps) {
  for (int count = 0; count < 50; ++count) {
    // Old and new value are both 0, as this test follows the counts and names and not the values.
    history_.add(Utils::Ref<HistoryItem>(new SetValue(values_, 0, 0, 0, QStringLiteral("%1").arg(count))));
  }
  QMenu* undoPopup = popup("UndoPopup");
  // The list is filled on this signal. Emitting it by hand fills the list without opening a menu
  // on the screen.
  emit undoPopup->aboutToShow();
  ASSERT_EQ(undoPopup->actions().size(), 20);
  // The entries show the redoText() of the steps, in the undo list too. Steps 49 down to 30 make
  // the 20 entries.
  EXPECT_EQ(undoPopup->actions().first()->text(), QString("redo 49"));
  EXPECT_EQ(undoPopup->actions().last()->text(), QString("redo 30"));
  // Index 4 undoes five steps, 49 to 45, which leaves 45 and makes step 45 the next to redo.
  undoPopup->actions().at(4)->trigger();
  EXPECT_EQ(history_.undoCount(), 45);
  EXPECT_EQ(history_.redoCount(), 5);

  QMenu* redoPopup = popup("RedoPopup");
  emit redoPopup->aboutToShow();
  ASSERT_EQ(redoPopup->actions().size(), 5);
  EXPECT_EQ(redoPopup->actions().first()->text(), QString("redo 45"));
  // Index 2 redoes three steps, 45 to 47, so 48 can be undone and two are left to redo.
  redoPopup->actions().at(2)->trigger();
  EXPECT_EQ(history_.undoCount(), 48);
  EXPECT_EQ(history_.redoCount(), 2);
  emit redoPopup->aboutToShow();
  EXPECT_EQ(redoPopup->actions().size(), 2) << "the list is filled again each time it opens";
}

}  // namespace
