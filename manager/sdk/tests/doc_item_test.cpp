// Documents over real files, read and written through jnet's file component: the active view's changes when
// another view becomes active, reloads after outside changes, and failed writes that must lose nothing.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "doc_fakes.h"
#include "jemanager/scripted_prompter.h"
#include "jkit_testing/log_capture.h"

namespace {

using DocTest::StringProvider;
using DocTest::TestDoc;
using JEditor::DocView;
using Utils::Ref;

// Both views share one document over one real file, and each has its own provider holding the text
// it shows, so text passes from A to B only by being saved and read back. The prompter is handed
// to nobody: while it exists, the questions asked reach it.
class DocItemTest : public ::testing::Test {
 protected:
  // The file is written before the document is made, so a test starts from "on disk" with no view
  // active and nothing read yet.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("notes.txt"));
    DocTest::writeFile(path_, "on disk");
    doc_ = new TestDoc(path_);
    a_ = new DocView(&providerA_, doc_.get(), QStringLiteral("view A"));
    b_ = new DocView(&providerB_, doc_.get(), QStringLiteral("view B"));
  }

  // A is active with an edit pending.
  void editInA() {
    // Activation has to come first. It reads the file into the provider, which would overwrite a
    // text set earlier, and markChanged() on a view that is not active only logs a warning.
    a_->requestSetActive();
    providerA_.text = QStringLiteral("edited in A");
    a_->markChanged();
  }

  // Returns the captions in the order asked, so one comparison checks both the number of questions
  // and their sequence.
  QStringList captions() const {
    QStringList all;
    for (const auto& question : prompter_.questions()) all << question.caption;
    return all;
  }

  // Members go in reverse order: the views first, then the document, then the providers the views
  // point to, and the folder with the file last.
  QTemporaryDir dir_;
  QString path_;
  JEditor::ScriptedPrompter prompter_;
  StringProvider providerA_;
  StringProvider providerB_;
  Ref<TestDoc> doc_;
  Ref<DocView> a_;
  Ref<DocView> b_;
};

TEST_F(DocItemTest, ANewViewIsReadAndPolicyZeroSavesTheActiveViewsChangesWhenAnotherBecomesActive) {
  // A document starts at generation 0, so the -1 of a view that was never read cannot pass for
  // current.
  EXPECT_EQ(a_->generation(), -1);
  EXPECT_TRUE(a_->isOutOfDate());
  editInA();
  EXPECT_EQ(providerA_.reads, 1);
  EXPECT_TRUE(a_->isChanged());
  EXPECT_TRUE(b_->isOutOfDate());
  EXPECT_TRUE(doc_->shouldSave());

  // The switch saves A before it reads B. The document goes from generation 0 to 1, A takes 1
  // because its text is what was written, and B gets 1 by reading the file.
  b_->requestSetActive();
  EXPECT_EQ(DocTest::contents(path_), "edited in A");
  EXPECT_EQ(doc_->generation(), 1);
  EXPECT_EQ(a_->generation(), 1);
  EXPECT_EQ(b_->generation(), 1);
  EXPECT_EQ(providerB_.text, "edited in A");
  EXPECT_TRUE(b_->isActive());
  EXPECT_FALSE(a_->isOutOfDate());
  EXPECT_FALSE(doc_->changesPending());
  // No policy was set, so saving without a question is also the default.
  EXPECT_TRUE(prompter_.questions().empty());
  // A successful save may leave no side file next to the document.
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral(".notes.txt.saving"))));
}

TEST_F(DocItemTest, PolicyOneAsksAndNoDiscardsTheChangesByReadingTheFileBackIntoTheOldView) {
  doc_->setInternalReloadPolicy(1);
  editInA();
  // Answers are queued before the call that asks, because the question is answered inside it. The
  // number is an index into the buttons, so 1 is "&No" here.
  prompter_.answerButton(1);
  b_->requestSetActive();
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].caption, "Save pending changes ?");
  EXPECT_EQ(prompter_.questions()[0].text,
            QStringLiteral("Do you want to save pending changes in view A and load %1 into view B ?\n"
                           "'No' will DISCARD changes.")
                .arg(path_));
  EXPECT_EQ(prompter_.questions()[0].buttons, QStringList({"&Yes", "&No"}));
  // A was read once on activation and once more to discard the edit, hence two reads. Nothing was
  // written, so the generation stays 0 for both views.
  EXPECT_EQ(providerA_.text, "on disk");
  EXPECT_EQ(providerA_.reads, 2);
  EXPECT_EQ(providerB_.text, "on disk");
  EXPECT_EQ(DocTest::contents(path_), "on disk");
  EXPECT_EQ(doc_->generation(), 0);
  EXPECT_EQ(b_->generation(), 0);

  // Yes saves, and the question without a new view names only the old one.
  providerB_.text = QStringLiteral("edited in B");
  b_->markChanged();
  prompter_.answerButton(0);
  // Giving up the active view counts as a switch too: the pending edit in B is asked about and, on
  // Yes, saved before the document is left without a view.
  doc_->setActiveView(nullptr);
  EXPECT_EQ(prompter_.questions().back().text,
            "Do you want to save pending changes in view B ?\n'No' will DISCARD changes.");
  EXPECT_EQ(DocTest::contents(path_), "edited in B");
  EXPECT_EQ(doc_->generation(), 1);
  EXPECT_EQ(doc_->activeView(), nullptr);
}

TEST_F(DocItemTest, AnOutsideChangeReloadsUnderPolicyZeroAndAsksUnderPolicyOne) {
  struct Case {
    int policy;
    // Index of the button to press. Under policy 0 it is queued as well, but no question uses it
    // up.
    int answer;
    bool reloads;
    int questions;
  };
  for (const Case& c : {Case{0, 0, true, 0}, Case{1, 0, true, 1}, Case{1, 1, false, 1}}) {
    // Policy and answer become the two digits of the trace, so 11 is policy 1 answered with button
    // 1.
    SCOPED_TRACE(c.policy * 10 + c.answer);
    // A prompter of its own gives each case a question count from zero and keeps the unused answer
    // of policy 0 out of the next case.
    JEditor::ScriptedPrompter prompter;
    StringProvider provider;
    Ref<TestDoc> doc = new TestDoc(path_);
    Ref<DocView> view = new DocView(&provider, doc.get(), QStringLiteral("view"));
    doc->setExternalReloadPolicy(c.policy);
    view->requestSetActive();
    view->requestSetActive();
    EXPECT_EQ(provider.reads, 1) << "an up-to-date view is not read again";

    DocTest::writeFile(path_, "changed outside");
    DocTest::touch(path_, 5);
    prompter.answerButton(c.answer);
    // The view is already active; asking for activation again is what makes the document compare
    // itself with the file.
    view->requestSetActive();
    EXPECT_EQ(static_cast<int>(prompter.questions().size()), c.questions);
    if (c.questions) {
      EXPECT_EQ(prompter.questions()[0].text,
                QStringLiteral("File %1 has been changed externally. Do you want to reload it into view?").arg(path_));
    }
    EXPECT_EQ(provider.text, c.reloads ? "changed outside" : "on disk");
    // A reload counts as a new generation just as a save does, while a declined one leaves the old
    // text and generation 0.
    EXPECT_EQ(doc->generation(), c.reloads ? 1 : 0);
    // The next case makes a new document that must first read "on disk", as a declined reload is
    // checked against that text.
    DocTest::writeFile(path_, "on disk");
  }
}

TEST_F(DocItemTest, AnOutsideChangeWithPendingChangesAsksBeforeReloading) {
  editInA();
  // The content stays the same: the touch alone has to count as an outside change.
  DocTest::touch(path_, 5);
  prompter_.answerButton(1);
  a_->requestSetActive();
  // With an edit pending the question is a different one, and its two buttons say which side is
  // lost. Button 1 keeps the edit, which therefore stays pending.
  ASSERT_EQ(captions(), QStringList({"External changes"}));
  EXPECT_EQ(prompter_.questions()[0].buttons, QStringList({"Reload from disk", "Keep JEditor changes"}));
  EXPECT_EQ(providerA_.text, "edited in A");
  EXPECT_TRUE(doc_->changesPending());

  // The first change has been answered, so a further touch, 10 after 5, is needed to raise the
  // question again.
  DocTest::touch(path_, 10);
  prompter_.answerButton(0);
  a_->requestSetActive();
  EXPECT_EQ(providerA_.text, "on disk");
  EXPECT_FALSE(doc_->changesPending());
  EXPECT_EQ(doc_->generation(), 1);
}

TEST_F(DocItemTest, CloseMakesEveryViewOutOfDateAndMarkChangedOnAnInactiveViewChangesNothing) {
  a_->requestSetActive();
  b_->requestSetActive();
  // B's activation found nothing to save, so the generation did not move and A stays current
  // although it is inactive.
  EXPECT_FALSE(a_->isOutOfDate());
  JkitTesting::LogCapture log;
  a_->markChanged();
  EXPECT_FALSE(doc_->changesPending());
  EXPECT_TRUE(log.warningMentions("markChanged() called on non-active view view A"));

  // Both views show generation 0, which close must not leave current.
  providerB_.text = QStringLiteral("edited in B");
  // B's text was set without markChanged(), so there is nothing pending for the close to save or
  // ask about.
  doc_->close();
  EXPECT_TRUE(a_->isOutOfDate());
  EXPECT_TRUE(b_->isOutOfDate());
  DocTest::writeFile(path_, "edited in B");
  a_->requestSetActive();
  EXPECT_EQ(providerA_.text, "edited in B");
  EXPECT_FALSE(a_->isOutOfDate());
  // Only the view that is activated is read again; B waits for its own turn.
  EXPECT_TRUE(b_->isOutOfDate());
}

TEST_F(DocItemTest, DestroyingTheActiveViewDropsItsChanges) {
  editInA();
  // The document must not keep the view alive: with this reference gone it has no active view, and
  // the edit goes with it, unsaved and without touching the file.
  a_ = nullptr;
  EXPECT_EQ(doc_->activeView(), nullptr);
  EXPECT_FALSE(doc_->changesPending());
  EXPECT_EQ(DocTest::contents(path_), "on disk");
}

TEST_F(DocItemTest, AFailedOrShortWriteKeepsTheChangesTheGenerationAndTheFileAndIsTold) {
  struct Case {
    const char* name;
    // The number at which the provider stops writing, -1 for no limit. With fail set it reports an
    // error there, otherwise it just ends short, and both have to count as a failed save.
    int limit;
    bool fail;
    bool writable;
  };
  for (const Case& c : {Case{"fails", 4, true, true}, Case{"short", 4, false, true}, Case{"nothing", 0, false, true},
                        Case{"provider unable", -1, false, false}}) {
    SCOPED_TRACE(c.name);
    editInA();
    providerA_.writeLimit = c.limit;
    providerA_.failAtLimit = c.fail;
    providerA_.writable = c.writable;
    // Taken afresh in each pass, since the successful save at the end of the pass before has
    // raised it.
    const int generation = doc_->generation();
    doc_->save();
    EXPECT_TRUE(doc_->changesPending());
    EXPECT_EQ(doc_->generation(), generation);
    EXPECT_EQ(a_->generation(), generation);
    EXPECT_EQ(DocTest::contents(path_), "on disk");
    // Hidden files are listed too because a side file starting with a dot would otherwise escape
    // the check.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"notes.txt"}));
    EXPECT_EQ(prompter_.questions().back().caption, "Can't save");

    // Another view becoming active does not take the changes away either.
    b_->requestSetActive();
    // The write limit is still in force, so the save that the switch requires fails again and the
    // switch is refused.
    EXPECT_TRUE(a_->isActive());
    EXPECT_EQ(providerA_.text, "edited in A");
    // failAtLimit can stay set, because without a limit it is never reached.
    providerA_.writeLimit = -1;
    providerA_.writable = true;
    doc_->save();
    EXPECT_EQ(DocTest::contents(path_), "edited in A");
    DocTest::writeFile(path_, "on disk");
  }
}

TEST_F(DocItemTest, SaveAsWritesTheNewFileOrKeepsTheOldNameWhenItCannot) {
  editInA();
  // The folder "missing" does not exist, so no file can be created there.
  const QString elsewhere = dir_.filePath(QStringLiteral("missing/other.txt"));
  doc_->saveAs(elsewhere);
  EXPECT_EQ(doc_->fileName(), path_);
  EXPECT_TRUE(doc_->changesPending());
  EXPECT_EQ(prompter_.questions().back().caption, "Can't save as");

  const QString copy = dir_.filePath(QStringLiteral("copy.txt"));
  // The failed attempt kept the edit pending, so this one still has it to write. On success the
  // document takes the new name and generation 1, and the old file keeps its old content.
  doc_->saveAs(copy);
  EXPECT_EQ(doc_->fileName(), copy);
  EXPECT_EQ(doc_->displayName(), "copy.txt");
  EXPECT_EQ(DocTest::contents(copy), "edited in A");
  EXPECT_EQ(DocTest::contents(path_), "on disk");
  EXPECT_EQ(doc_->generation(), 1);
  EXPECT_EQ(a_->generation(), 1);

  // Without an active view the file is copied.
  a_ = nullptr;
  doc_->saveAs(elsewhere);
  EXPECT_EQ(doc_->fileName(), copy);
  // Only the start is compared, as the reason for the failure follows the colon.
  EXPECT_TRUE(prompter_.questions().back().text.startsWith(
      QStringLiteral("Couldn't save file %1 as %2:\n").arg(copy, elsewhere)));
  const QString third = dir_.filePath(QStringLiteral("third.txt"));
  doc_->saveAs(third);
  EXPECT_EQ(doc_->fileName(), third);
  EXPECT_EQ(DocTest::contents(third), "edited in A");
}

TEST_F(DocItemTest, AFileThatCannotBeOpenedReadsNothingAndIsLogged) {
  JkitTesting::LogCapture log;
  Ref<TestDoc> missing = new TestDoc(dir_.filePath(QStringLiteral("gone.txt")));
  // Provider A is borrowed for a second document. The fixture's own view A is never activated
  // here, so a read count of 0 is conclusive.
  Ref<DocView> view = new DocView(&providerA_, missing.get(), QStringLiteral("view"));
  view->requestSetActive();
  EXPECT_EQ(providerA_.reads, 0);
  // A failed open leaves the view as never read, so it stays out of date.
  EXPECT_EQ(view->generation(), -1);
  EXPECT_TRUE(log.errorMentions("Can't open"));
}

}  // namespace
