// The prompter of every modal question: the scripted one answers in the script's order and records each
// question, the batch one takes the defaults and logs, and the Qt one maps Return and Escape to the default
// and Escape buttons of a real message box.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <memory>

#include "jemanager/batch_prompter.h"
#include "jemanager/scripted_prompter.h"
#include "jkit_testing/log_capture.h"

namespace {

using JEditor::Prompter;
using Kind = JEditor::Prompter::Kind;

// Each test runs with its own QApplication and puts its questions through Prompter::current(), so
// it exercises whichever prompter is current at that moment. A ScriptedPrompter becomes current by
// being constructed and gives way again at the end of its scope. A BatchPrompter is passed to
// Prompter::install instead, and the pointer that returns must be installed again before the batch
// object is destroyed. With neither in place, the question opens a real Qt dialog, and a timer
// queued beforehand types the answer.
class Prompting : public ::testing::Test {
 protected:
  void SetUp() override { application_ = std::make_unique<QApplication>(argumentCount_, arguments_); }
  // Qt allows one QApplication at a time, so this one must be gone before the next test's SetUp
  // creates another.
  void TearDown() override { application_.reset(); }

  static Prompter::Message overwrite() {
    Prompter::Message message;
    message.kind = Kind::Question;
    message.caption = "Overwrite file ?";
    message.text = "Settings file a.jes already exists. Do you want to overwrite it ?";
    message.buttons = {"&Yes", "&No"};
    // Default and Escape both point at "&No", so an unscripted answer is 1 and can't be confused
    // with a scripted 0.
    message.defaultButton = 1;
    message.escapeButton = 1;
    return message;
  }

  // QApplication keeps a reference to the count and uses the argument array for its whole life, so
  // both are members and not locals of SetUp. They stand before application_, which is therefore
  // destroyed first.
  int argumentCount_ = 1;
  // The name fills the array exactly: 15 characters and the terminating zero. It is a writable
  // array because argv entries are char*.
  char programName_[16] = "jemanager_tests";
  char* arguments_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> application_;
};

TEST_F(Prompting, TheScriptedPrompterAnswersInOrderRecordsEachQuestionAndThenTakesTheDefaults) {
  Prompter* before = &Prompter::current();
  {
    JEditor::ScriptedPrompter prompter;
    EXPECT_EQ(&Prompter::current(), &prompter);
    // All answers are queued before the first question. Button 0 is chosen because the default is
    // 1, so the result shows that the script was used.
    prompter.answerButton(0);
    prompter.answerNames({"/tmp/a.jep", "/tmp/b.jep"});
    prompter.answerColour(QColor(10, 20, 30));
    // The callback plays the user: it receives the very dialog given to runForm, and what it
    // returns becomes runForm's result. The window title proves that it ran on that object.
    prompter.answerForm([](QDialog& form) {
      form.setWindowTitle("filled");
      return int(QDialog::Accepted);
    });
    EXPECT_EQ(Prompter::current().message(overwrite()), 0);
    Prompter::Chooser open;
    open.caption = "Select Project";
    open.filter = "JEditor Projects (*.jep)";
    EXPECT_EQ(Prompter::current().choose(open), QStringList{"/tmp/a.jep"}) << "one name for a single file";
    EXPECT_EQ(Prompter::current().colour(Prompter::ColourChoice{}), QColor(10, 20, 30));
    QDialog form;
    form.setObjectName("Properties");
    EXPECT_EQ(Prompter::current().runForm(form), int(QDialog::Accepted));
    EXPECT_EQ(form.windowTitle(), QString("filled"));
    // The script is spent: the defaults.
    EXPECT_EQ(Prompter::current().message(overwrite()), 1);
    EXPECT_TRUE(Prompter::current().choose(open).isEmpty());
    QPrinter printer;
    // Without a scripted answer, printing counts as declined, just as the chooser returns no names
    // and the form is rejected.
    EXPECT_FALSE(Prompter::current().print(printer, nullptr));
    EXPECT_EQ(Prompter::current().runForm(form), int(QDialog::Rejected));
    Prompter::ProgressRequest request;
    request.label = "Applying preferences changes...";
    request.total = 3;
    {
      // Both steps are kept in the question's record, as asked[8].values shows, and not only the
      // latest one.
      const std::unique_ptr<Prompter::Progress> progress = Prompter::current().progress(request);
      progress->setValue(1);
      progress->setValue(3);
    }
    // The static helper also goes through the current prompter, which is why it turns up as the
    // last recorded question.
    Prompter::information(nullptr, "Restart JEditor", "Restart JEditor to use the new Plugin Path");

    const std::vector<JEditor::ScriptedPrompter::Question>& asked = prompter.questions();
    // Indexes 0 to 3 are the scripted message, chooser, colour and form; 4 to 7 are the unscripted
    // message, chooser, print and form; 8 is the progress and 9 the information. The assertion
    // stops the test before a shorter list is indexed out of range.
    ASSERT_EQ(asked.size(), 10u);
    EXPECT_EQ(asked[0].kind, Kind::Question);
    EXPECT_EQ(asked[0].caption, QString("Overwrite file ?"));
    EXPECT_EQ(asked[0].buttons, (QStringList{"&Yes", "&No"}));
    EXPECT_EQ(asked[1].kind, Kind::OpenFile);
    EXPECT_EQ(asked[1].text, QString("JEditor Projects (*.jep)"));
    EXPECT_EQ(asked[3].kind, Kind::Form);
    // A form is recorded under its object name, not its window title, which by now is "filled".
    EXPECT_EQ(asked[3].text, QString("Properties"));
    EXPECT_EQ(asked[6].kind, Kind::Print);
    EXPECT_EQ(asked[8].kind, Kind::Progress);
    EXPECT_EQ(asked[8].values, (QList<int>{1, 3}));
    EXPECT_EQ(asked[9].kind, Kind::Information);
    EXPECT_EQ(asked[9].buttons, QStringList{"OK"});
  }
  EXPECT_EQ(&Prompter::current(), before) << "the prompter before is back";
}

TEST_F(Prompting, TheBatchPrompterTakesTheDefaultsAndLogsEachQuestion) {
  JEditor::BatchPrompter batch;
  Prompter* before = Prompter::install(&batch);
  const Utils::Ref<JkitTesting::RecordingLogger> infos(new JkitTesting::RecordingLogger);
  // Holding a reference to the old logger keeps it available for restoring after setLogger
  // replaces it.
  const Utils::Ref<Utils::Logger> previous = Utils::Log::theLog()->logger(Utils::MessageClass::Info);
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, infos);
  EXPECT_EQ(Prompter::current().message(overwrite()), 1);
  Prompter::Chooser save;
  save.kind = Kind::SaveFile;
  save.caption = "Save Project As";
  save.filter = "JEditor Projects (*.jep)";
  EXPECT_TRUE(Prompter::current().choose(save).isEmpty());
  EXPECT_FALSE(Prompter::current().colour(Prompter::ColourChoice{}).isValid());
  QDialog form;
  EXPECT_EQ(Prompter::current().runForm(form), int(QDialog::Rejected));
  // Logger and prompter are put back before the ASSERT below, because a failed ASSERT leaves the
  // function at once and would otherwise leave the local batch prompter installed.
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, previous);
  Prompter::install(before);
  // One line for each of the message, the chooser, the colour and the form.
  ASSERT_EQ(infos->lines.size(), 4u);
  EXPECT_EQ(infos->lines[0],
            "info|JEManager|Asked (question) 'Overwrite file ?': 'Settings file a.jes already exists. Do you want to "
            "overwrite it ?'; answered '&No'");
  EXPECT_EQ(infos->lines[1],
            "info|JEManager|Asked (save file) 'Save Project As': 'JEditor Projects (*.jep)'; answered 'cancel'");
}

// The Qt prompter's message box, answered by the keyboard once it shows.
int answerWithKey(Qt::Key key, const Prompter::Message& message) {
  // The timer has to be queued first, since message() blocks in the box's own event loop; that
  // loop then fires the timer while the box is the active modal widget.
  QTimer::singleShot(0, [key] {
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, key);
  });
  return Prompter::current().message(message);
}

TEST_F(Prompting, TheQtMessageBoxAnswersReturnWithTheDefaultButtonAndEscapeWithTheEscapeButton) {
  Prompter::Message message = overwrite();
  // The two roles get different buttons here, because overwrite() uses 1 for both and the result
  // could not tell Return from Escape.
  message.defaultButton = 0;
  message.escapeButton = 1;
  EXPECT_EQ(answerWithKey(Qt::Key_Return, message), 0);
  EXPECT_EQ(answerWithKey(Qt::Key_Escape, message), 1);
}

}  // namespace

namespace {

// A text question and a pick from a list, answered by the script or cancelled, by the batch prompter always
// cancelled, and by the Qt prompter through the real input dialog.
TEST_F(Prompting, TextAndItemQuestionsAreAnsweredByTheScriptCancelledInBatchAndTypedIntoTheDialog) {
  Prompter::TextRequest mime;
  mime.caption = "Unrecognised file type";
  mime.label = "Enter mime-type for file:";
  Prompter::TextRequest pick;
  pick.kind = Kind::Item;
  pick.caption = "Database for import";
  pick.items = {"a.j", "b.j"};
  QString answer;
  {
    JEditor::ScriptedPrompter prompter;
    prompter.answerText({"application/x-stone"});
    // The empty entry means a cancelled question and uses up one place in the script, so the pick
    // that follows still gets "b.j".
    prompter.answerText({});
    prompter.answerText({"b.j"});
    EXPECT_TRUE(Prompter::current().askText(mime, answer));
    EXPECT_EQ(answer, "application/x-stone");
    EXPECT_FALSE(Prompter::current().askText(mime, answer)) << "cancelled";
    EXPECT_TRUE(Prompter::current().askText(pick, answer));
    EXPECT_EQ(answer, "b.j");
    ASSERT_EQ(prompter.questions().size(), 3u);
    EXPECT_EQ(prompter.questions()[0].kind, Kind::Text);
    EXPECT_EQ(prompter.questions()[0].text, "Enter mime-type for file:");
    EXPECT_EQ(prompter.questions()[2].kind, Kind::Item);
    // For a pick, the items offered are recorded where a message has its button labels.
    EXPECT_EQ(prompter.questions()[2].buttons, (QStringList{"a.j", "b.j"}));
  }
  {
    JEditor::BatchPrompter batch;
    Prompter* before = Prompter::install(&batch);
    EXPECT_FALSE(Prompter::current().askText(pick, answer));
    Prompter::install(before);
  }
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    // The keys go to the widget that has the focus inside the dialog, as real typing would, and
    // Return then accepts the dialog.
    QTest::keyClicks(dialog->focusWidget(), "text/x-typed");
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
  });
  EXPECT_TRUE(Prompter::current().askText(mime, answer));
  EXPECT_EQ(answer, "text/x-typed");
}

}  // namespace
