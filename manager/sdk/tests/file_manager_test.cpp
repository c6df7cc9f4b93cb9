// The file manager over fake handlers (one depending on another and ordering its own files) and a fake
// project-data handler: the signal sequences of new, open, Save All, Save As, close, reload and Open J
// Database with the busy count and the history's suspension, the orders of loading, writing and closing,
// the extension map, the messages, the locate flow, a refused project file, a large project with entries of
// absent plug-ins, saves that cannot be written, and the question that File > Exit and the window's close ask.

#include <QtCore/QMetaObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include "jemanager/base_j_pref.h"
#include "jemanager/file_exporter.h"
#include "jemanager/project_content.h"
#include "jsys/config.h"
#include "project_fakes.h"
#include "user_interface_manager_impl.h"

namespace {

using JEditor::FileManagerImpl;
using JEditor::ProjectContent;
using JEditor::ProjectFileEntry;
using JEditor::ScriptedPrompter;
using ProjectTest::FakeHandler;
using ProjectTest::journal;
using ProjectTest::readFile;
using ProjectTest::writeFile;
using Utils::Ref;

// Drives the real file manager between fake builders and a scripted prompter. Two records are
// compared: the recorder notes the manager's signals with the busy count and history state at that
// moment, and the journal notes what the handlers and data handler were told to do. Builders a
// test adds must be registered before files() is first called.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is shared by all tests, so entries of an earlier one have to go.
    journal().clear();
    ASSERT_TRUE(folder_.isValid());
    // Without a configured Base J filename, projects cannot be opened at all, as the message test
    // shows.
    ProjectTest::useBaseJ(folder_);
    // The dependent handler is registered first on purpose: its files must still load after those
    // of the handler it depends on.
    manager_.plugins().registerBuilder(&dependent_);
    manager_.plugins().registerBuilder(&base_);
    manager_.plugins().registerBuilder(&data_);
  }

  QString path(const QString& name) const { return folder_.filePath(name); }

  // Makes the manager on first use, so a test can still add builders before it. The recorder is
  // attached in the same step and therefore misses no signal.
  FileManagerImpl& files() {
    if (!files_) {
      files_ = new FileManagerImpl(manager_, startFile_);
      recorder_ = std::make_unique<ProjectTest::SignalRecorder>(*files_, manager_);
    }
    return *files_;
  }

  // Reaches the slot by name, as a menu action's connection does. A failed assertion here ends
  // only this helper, and the test goes on.
  void invoke(const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(&files(), slot)); }

  // A project file listing the files (made on disk unless their name says "missing") and a data block.
  QString writeProject(const char* name, const QStringList& fileNames, bool withData = true) {
    ProjectContent content;
    content.name = QStringLiteral("Level");
    for (const QString& file : fileNames) {
      // A file called "missing" is still listed in the project, but nothing is put on disk for it.
      if (!file.contains(QLatin1String("missing"))) writeFile(path(file), "x");
      Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("of", file.toUtf8().constData());
      content.files.push_back({-1, path(file), bag});
    }
    if (withData) {
      Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("k", "v");
      content.data.push_back({-1, QStringLiteral("vesk/test/data"), bag});
    }
    EXPECT_GT(JEditor::writeProjectContent(path(name), content), 0);
    return path(name);
  }

  // The name is queued before the slot runs, since the slot asks for it at once. The assertion
  // ends only this helper, so a caller that needs the project checks for itself.
  void openProject(const QString& fileName) {
    prompter_.answerNames({fileName});
    invoke("onOpenActivated");
    ASSERT_TRUE(files().project()) << "the project opens";
  }

  // Valid only once something has been asked; there is no last entry in an empty list.
  const ScriptedPrompter::Question& lastQuestion() const { return prompter_.questions().back(); }
  QString lastMessage() const { return lastQuestion().caption + " / " + lastQuestion().text; }

  // First member, hence the last to go: the widgets, actions and signals of the others need the
  // application to exist.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir folder_;
  ProjectTest::FakeManager manager_;
  // Registry order alpha, zeta; alpha's files come after zeta's, and alpha orders its own backwards.
  FakeHandler dependent_{"vesk/test/alpha", "tal", {QStringLiteral("vesk/test/zeta")}, true};
  FakeHandler base_{"vesk/test/zeta", "tz"};
  ProjectTest::FakeDataHandler data_;
  ScriptedPrompter prompter_;
  QString startFile_;
  // Declared after the manager, builders and prompter it works with, so it is released before
  // them. The recorder comes later still, as it refers to this object.
  Ref<FileManagerImpl> files_;
  std::unique_ptr<ProjectTest::SignalRecorder> recorder_;
};

TEST_F(FileManagerTest, OpenSaveAllAndCloseEmitTheirSignalsInsideTheBusyAndHistoryBrackets) {
  const QString project = writeProject("p.jep", {"x1.tal", "y.tz", "x2.tal", "z.tz"});
  openProject(project);
  // A signal is followed by the state it was sent in. openStarted falls inside both brackets,
  // while openCompleted is sent when the busy count and the history are already back to normal.
  EXPECT_EQ(recorder_->take(), "openStarted busy suspended, openCompleted");
  // The file lists x1.tal, y.tz, x2.tal, z.tz. Zeta's files come first in their listed order
  // because alpha depends on zeta, then alpha's in its own backward order, and the data block
  // last.
  EXPECT_EQ(journal().join(", "), "load y.tz, load z.tz, load x2.tal, load x1.tal, read data v");
  EXPECT_FALSE(files().project()->changed());
  EXPECT_EQ(files().project()->name(), "Level");

  journal().clear();
  // Alpha loaded x2.tal first, so that is item 0 and the one file Save All has to write.
  dependent_.items[0]->changed = true;
  files().setProjectChanged();
  EXPECT_TRUE(files().saveAll());
  EXPECT_EQ(recorder_->take(),
            "saveStarted busy suspended, savePostSaveProject busy suspended, saveUnplugData busy suspended, "
            "saveReplugData busy suspended, saveCompleted busy suspended");
  EXPECT_EQ(journal().join(", "), "save " + path("x2.tal"));
  EXPECT_FALSE(files().project()->changed());
  // Each bracket must be closed again; a busy count left above 0 would outlast the operation.
  EXPECT_EQ(manager_.busy(), 0);
  EXPECT_FALSE(manager_.historyManager()->suspended());

  ProjectContent written;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(project, written, error)) << error.toStdString();
  QStringList order;
  for (const ProjectFileEntry& file : written.files) order.append(QFileInfo(file.name).fileName());
  EXPECT_EQ(order.join(" "), "y.tz z.tz x2.tal x1.tal") << "handlers in dependency order, items in their order";
  ASSERT_EQ(written.data.size(), 1u);
  EXPECT_EQ(written.data[0].name, "vesk/test/data");

  journal().clear();
  // Item 1 of zeta is z.tz. Button 0 of the close question is Yes, so it is saved during the
  // close.
  base_.items[1]->changed = true;
  prompter_.answerButton(0);
  bool ok = true;
  files().closeOpenFiles(&ok);
  EXPECT_TRUE(ok);
  // closePreCheckSave is sent before the brackets open, as the question belongs there and a cancel
  // must leave nothing to undo. closePreSave is the one later signal sent while not busy.
  EXPECT_EQ(recorder_->take(),
            "closePreCheckSave, closeStarted busy suspended, closeClearData busy suspended, closePreSave suspended, "
            "closePostSave busy suspended, closeCompleted busy suspended");
  // The data handler is cleared before the changed file is saved, and alpha is closed before zeta,
  // on which it depends.
  EXPECT_EQ(journal().join(", "),
            "clear data, save " + path("z.tz") + ", closeAll vesk/test/alpha, closeAll vesk/test/zeta");
  EXPECT_EQ(files().project(), nullptr);
  EXPECT_EQ(manager_.busy(), 0);
}

TEST_F(FileManagerTest, TheCloseQuestionAnsweredYesNoOrCancel) {
  // The answers are button indices: 0 Yes, 1 No, 2 Cancel. Cancel stands last because it leaves
  // the project open.
  const struct {
    int answer;
    bool saved;
    bool closed;
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
  const QString project = writeProject("p.jep", {"y.tz"});
  for (const auto& test : cases) {
    SCOPED_TRACE(test.answer);
    openProject(project);
    base_.items[0]->changed = true;
    // Opening has filled both records, and only what the close does may count.
    journal().clear();
    recorder_->take();
    prompter_.answerButton(test.answer);
    bool ok = true;
    files().closeOpenFiles(&ok);
    EXPECT_EQ(ok, test.closed);
    EXPECT_EQ(journal().contains("save " + path("y.tz")), test.saved);
    EXPECT_EQ(files().project() == nullptr, test.closed);
    EXPECT_EQ(lastQuestion().caption, "Save project settings and file(s) ?");
    EXPECT_EQ(lastQuestion().buttons, QStringList({"&Yes", "&No", "&Cancel"}));
    if (!test.closed) {
      EXPECT_EQ(recorder_->take(), "closePreCheckSave") << "a cancelled close changes nothing";
      // With the flag cleared the second close has nothing to ask about, so it runs through
      // without a queued answer.
      base_.items[0]->changed = false;
      files().closeOpenFiles(&ok);
    }
  }
}

// File > Exit and the window's close button close the project first, with the same question.
TEST_F(FileManagerTest, ExitAndTheWindowsCloseAskTheCloseQuestionAndCancelKeepsTheWindow) {
  const QString project = writeProject("p.jep", {"y.tz"});
  // The user interface finds the file manager through the manager, so this has to be set before
  // the window is made.
  manager_.files = Ref<JEditor::FileManager>(&files());
  JEditor::UIManagerImpl ui(&manager_);
  ui.makeMainWindow();
  ui.showMainWindow();
  QMainWindow* window = ui.mainWindow()->widget();
  QAction* exit = nullptr;
  // File is the first menu on the bar, and its Exit entry is found by the text shown, mnemonic
  // included.
  for (QAction* action : window->menuBar()->actions().at(0)->menu()->actions()) {
    if (action->text() == QLatin1String("E&xit")) exit = action;
  }
  ASSERT_NE(exit, nullptr);
  // The order matters: both cancels leave the project open for the next pass. The third closes it,
  // which is why each pass first opens it again if needed.
  const struct {
    const char* how;
    int answer;
    bool saved;
    bool closed;
  } cases[] = {{"exit", 2, false, false}, {"close", 2, false, false}, {"exit", 1, false, true},
               {"close", 0, true, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.how) + " " + std::to_string(test.answer));
    if (!files().project()) openProject(project);
    // A pass that closed the window has hidden it, and the next one needs it visible again.
    window->show();
    base_.items[0]->changed = true;
    journal().clear();
    // Counted per pass to show that exactly one question is asked. Exit also closes the window,
    // and that must not ask a second time.
    const size_t asked = prompter_.questions().size();
    prompter_.answerButton(test.answer);
    // Comparing through std::string compares the text; two plain character pointers would compare
    // addresses.
    if (test.how == std::string("exit")) {
      exit->trigger();
    } else {
      window->close();
    }
    ASSERT_EQ(prompter_.questions().size(), asked + 1);
    EXPECT_EQ(lastQuestion().caption, "Save project settings and file(s) ?");
    EXPECT_EQ(journal().contains("save " + path("y.tz")), test.saved);
    EXPECT_EQ(files().project() == nullptr, test.closed);
    EXPECT_EQ(window->isVisible(), !test.closed);
  }
  // The manager is destroyed after the prompter and the builders, and would otherwise keep the
  // file manager alive past them.
  manager_.files = Ref<JEditor::FileManager>();
}

TEST_F(FileManagerTest, NewProjectIsNamedAtOnceAndSaveAsWritesOnlyTheProjectFile) {
  // The form is left with Rejected after a name was typed, so the test also covers what happens to
  // that text.
  prompter_.answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>("edtName_")->setText(" New\tLevel/ ");
    return int(QDialog::Rejected);
  });
  prompter_.answerNames({path("named")});
  invoke("onNewActivated");
  ASSERT_TRUE(files().project());
  EXPECT_EQ(recorder_->take(), "openStarted busy suspended, openCompleted");
  // The extension is added to the chosen name "named".
  EXPECT_EQ(files().project()->fileName(), path("named.jep"));
  EXPECT_FALSE(files().project()->changed());
  const auto& questions = prompter_.questions();
  ASSERT_GE(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "ProjectPropsDlgImpl");
  EXPECT_EQ(questions[1].caption, "Save Project As");
  EXPECT_EQ(questions[1].text, "JEditor Projects (*.jep)");
  // The name is written exactly as typed, with its outer spaces, tab and slash, although the form
  // was rejected.
  EXPECT_TRUE(readFile(path("named.jep")).contains("<Name> New\tLevel/ </Name>"));

  files().project()->setName(QStringLiteral("Other"));
  // The first name exists already, so an overwrite question follows. Button 1 refuses it, the name
  // is asked for again, and the second answer is used.
  prompter_.answerNames({path("named.jep")});
  prompter_.answerButton(1);
  prompter_.answerNames({path("second.jep")});
  invoke("onSaveAsActivated");
  EXPECT_EQ(recorder_->take(), "") << "Save As saves no files and emits nothing";
  EXPECT_EQ(files().project()->fileName(), path("second.jep"));
  EXPECT_TRUE(readFile(path("second.jep")).contains("<Name>Other</Name>"));
  EXPECT_FALSE(readFile(path("named.jep")).contains("Other")) << "the overwrite was refused";
}

TEST_F(FileManagerTest, ReloadReopensTheProjectAndAnUnnamedNewOneIsNotReopened) {
  const QString project = writeProject("p.jep", {"y.tz"});
  openProject(project);
  recorder_->take();
  files().reload();
  // A whole close followed by a whole open. Nothing has changed, so no question is asked although
  // closePreCheckSave is still sent.
  EXPECT_EQ(recorder_->take(),
            "closePreCheckSave, closeStarted busy suspended, closeClearData busy suspended, closePreSave suspended, "
            "closePostSave busy suspended, closeCompleted busy suspended, openStarted busy suspended, openCompleted");
  ASSERT_TRUE(files().project());
  EXPECT_EQ(files().project()->fileName(), project);

  bool ok = true;
  files().closeOpenFiles(&ok);
  invoke("onNewActivated");  // the form and the naming are cancelled
  ASSERT_TRUE(files().project());
  // Only questions from here on are examined, as earlier steps have asked their own.
  const size_t asked = prompter_.questions().size();
  recorder_->take();
  files().reload();
  EXPECT_EQ(files().project(), nullptr) << "nothing named [New Project] is opened";
  // The placeholder name is no file, so trying to open it would show up as this message.
  for (size_t index = asked; index < prompter_.questions().size(); ++index) {
    EXPECT_NE(prompter_.questions()[index].caption, "Can't open project");
  }
}

TEST_F(FileManagerTest, OpenJDatabaseMakesATemporaryProjectWithTheProgressShown) {
  // Registered before files() is first called, so that the manager knows the "j" extension.
  FakeHandler databases{"vesk/test/j", "j"};
  manager_.plugins().registerBuilder(&databases);
  writeFile(path("level.j"), "db");
  prompter_.answerNames({path("level")});
  invoke("onJOpenActivated");
  EXPECT_EQ(recorder_->take(), "openStarted busy suspended, openCompleted, filesAdded");
  // The journal says "add" and not "load": the database is put into a fresh project and does not
  // come from a project file.
  EXPECT_EQ(journal().join(", "), "add " + path("level.j"));
  ASSERT_TRUE(files().project());
  EXPECT_EQ(files().project()->fileName(), "[New Project]");
  // The temporary project exists nowhere on disk, so it counts as changed from the start.
  EXPECT_TRUE(files().project()->changed());
  // Question 0 was the choice of the file, so the progress form is number 1.
  const ScriptedPrompter::Question& progress = prompter_.questions()[1];
  EXPECT_EQ(progress.caption, "Progress");
  EXPECT_EQ(progress.shown.join(" | "),
            "lblProgress_: Opening J file:  file 1 of 1... | progCurrent_: 30 | progCurrent_: 100");
  ASSERT_TRUE(files().recentList() == nullptr) << "no File menu in this test";
  // Clearing the flag lets the close at the end go through without a question.
  files().project()->setChanged(false);
  bool ok = true;
  files().closeOpenFiles(&ok);
}

TEST_F(FileManagerTest, AProjectLoadShowsEachStepOnTheProgressForm) {
  const QString project = writeProject("p.jep", {"y.tz", "x1.tal"});
  openProject(project);
  const ScriptedPrompter::Question& progress = prompter_.questions()[1];
  EXPECT_EQ(progress.kind, JEditor::Prompter::Kind::Progress);
  // Two files and one data block make three steps. The overall bar shows the finished share
  // rounded down: 0, then 33 after one step, then 66 after two. A file moves the current bar to 40
  // and then 100, a data block straight to 100.
  EXPECT_EQ(progress.shown.join(" | "),
            "lblProgress_: Opening project:  file 1 of 3... | "
            "lblProgress_: Opening project:  file 1 of 3... | progOverall_: 0 | lblCurrFilename_: " + path("y.tz") +
                " | progCurrent_: 40 | progCurrent_: 100 | "
                "lblProgress_: Opening project:  file 2 of 3... | progOverall_: 33 | lblCurrFilename_: " +
                path("x1.tal") +
                " | progCurrent_: 40 | progCurrent_: 100 | "
                "lblProgress_: Opening project:  file 3 of 3... | progOverall_: 66 | "
                "lblCurrFilename_: vesk/test/data | progCurrent_: 100");
}

TEST_F(FileManagerTest, HandlersAreFoundByTheLowerCasedExtensionAndTheLastKeyWins) {
  FakeHandler first{"vesk/test/j1", "j"};
  FakeHandler last{"vesk/test/j2", "j"};
  // Registered in reverse, so the test can tell the two rules apart: j2 wins because its key sorts
  // last, not because it came last.
  manager_.plugins().registerBuilder(&last);
  manager_.plugins().registerBuilder(&first);
  // Neither the backslashes nor the capital letter may get in the way of finding "j".
  EXPECT_EQ(files().handlerForFile("D:\\Levels\\X.J"), &last);
  // Only what follows the last dot counts, so "b" is not taken for the extension.
  EXPECT_EQ(files().handlerForFile("a.b.TZ"), &base_);
  // A name without a dot has no extension, even if the whole name equals one.
  EXPECT_EQ(files().handlerForFile("tz"), nullptr);
  // The extension must match whole; "jml" merely begins with "j".
  EXPECT_EQ(files().handlerForFile("a.jml"), nullptr);
}

TEST_F(FileManagerTest, EachMessageOfTheTableReachesThePrompter) {
  writeFile(path("level.txt"), "x");
  writeFile(path("level.j"), "x");
  writeFile(path("existing.jes"), "x");
  // The cases run in order on one file manager, and each is judged only by the newest message.
  const struct {
    const char* name;
    std::function<void()> action;
    QString expected;
  } cases[] = {
      {"unreadable project",
       [&] {
         prompter_.answerNames({path("absent.jep")});
         invoke("onOpenActivated");
       },
       "Can't open project / The project file '" + path("absent.jep") + "' could not be opened: File doesn't exist."},
      {"no handler in the project",
       [&] { openProject(writeProject("u.jep", {"a.unknown"}, false)); },
       "Can't open file / I don't know how to open file '" + path("a.unknown") + "'"},
      {"Open J Database without a handler",
       [&] {
         prompter_.answerNames({path("level.j")});
         invoke("onJOpenActivated");
       },
       "Can't open file / Can't find a handler for file  " + path("level.j") + "."},
      {"settings file exists", [&] { files().settingsFileName(true, path("existing")); },
       "Overwrite file ? / Settings file " + path("existing.jes") + " already exists. Do you want to overwrite it ?"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test.action();
    EXPECT_EQ(lastMessage(), test.expected);
  }
  for (const auto& [start, expected] :
       {std::pair<QString, QString>{path("level.j"), "Can't find a handler for file " + path("level.j") + "."},
        {path("level.txt"), "The file " + path("level.txt") + " is not a JEditor  project or J data file"}}) {
    // The start file is fixed when the manager is made, so each name needs a manager of its own.
    FileManagerImpl byName(manager_, start);
    byName.openStartFile();
    EXPECT_EQ(lastMessage(), "Can't open file / " + expected);
  }
  // Takes back what SetUp configured. The preference is one shared instance, which the next SetUp
  // sets again.
  JEditor::BaseJPref::instance().setBaseJPath(QString());
  invoke("onNewActivated");
  EXPECT_EQ(lastMessage(),
            "Configuration required / You must configure the Base J Filename before a Project/J file can be opened.");
  // Two messages come in a row, so this one is the last but one.
  EXPECT_EQ(prompter_.questions()[prompter_.questions().size() - 2].caption, "Base J File unconfigured");
}

TEST_F(FileManagerTest, AMissingFileIsLocatedAndTheNextOneIsTakenFromThatFolder) {
  QDir(folder_.path()).mkdir("moved");
  // The project asks for "m1.tz" while the file is "M1.tz", so the test can see which spelling is
  // kept.
  writeFile(path("moved/M1.tz"), "1");
  writeFile(path("moved/m2.tz"), "2");
  writeFile(path("moved/wrong.txt"), "w");
  const QString project = writeProject("p.jep", {"missing/m1.tz", "missing/m2.tz"}, false);
  prompter_.answerNames({project});
  // Three tries for one file. wrong.txt has another extension, absent.tz cannot be read, and after
  // each message the locate question comes back until M1.tz is accepted. No answer is queued for
  // m2.tz, as it must be found without asking.
  prompter_.answerNames({path("moved/wrong.txt")});
  prompter_.answerButton(0);
  prompter_.answerNames({path("moved/absent.tz")});
  prompter_.answerButton(0);
  prompter_.answerNames({path("moved/M1.tz")});
  invoke("onOpenActivated");
  ASSERT_TRUE(files().project());
  QStringList asked;
  for (const auto& question : prompter_.questions()) {
    // The progress form is recorded as a question too, and is left out because it waits for no
    // answer.
    if (question.kind != JEditor::Prompter::Kind::Progress) asked.append(question.caption + " " + question.text);
  }
  const QString missing = "Missing '" + path("missing/m1.tz") + "' *.tz";
  EXPECT_EQ(asked, QStringList({"Select Project JEditor Projects (*.jep)", missing,
                                "Incorrect file type Original extension 'tz' and new extension 'txt' don't match.",
                                missing, "Can't read file File '" + path("moved/absent.tz") + "' can't be read.",
                                missing}));
  ASSERT_EQ(base_.items.size(), 2u);
  EXPECT_EQ(base_.items[0]->fileName(), path("moved/M1.tz")) << "the name as chosen";
  EXPECT_EQ(base_.items[1]->fileName(), path("moved/m2.tz"));
  // The files are no longer where the project file says, so the project needs saving.
  EXPECT_TRUE(files().project()->changed());
}

TEST_F(FileManagerTest, AProjectFileTheReaderRefusesLeavesTheOpenProjectAsItWas) {
  const QString project = writeProject("p.jep", {"y.tz"});
  openProject(project);
  // The version is newer than the reader accepts, which makes the file well formed but refused.
  writeFile(path("future.jep"), "<JEditor><Project version=\"2.0\"/></JEditor>");
  journal().clear();
  recorder_->take();
  prompter_.answerNames({path("future.jep")});
  invoke("onOpenActivated");
  EXPECT_EQ(lastMessage(), "Can't open project / The project file '" + path("future.jep") +
                               "' could not be opened: 2.0 Project version does not match expected 1.1");
  // The pre-check is the only trace: the new file is read before the open project is closed, so a
  // refusal has nothing to restore.
  EXPECT_EQ(recorder_->take(), "closePreCheckSave");
  EXPECT_TRUE(journal().isEmpty()) << journal().join(", ").toStdString();
  ASSERT_TRUE(files().project());
  EXPECT_EQ(files().project()->fileName(), project);
  EXPECT_EQ(base_.items.size(), 1u);
}

TEST_F(FileManagerTest, AThousandFilesWithBlocksAndEntriesOfAbsentPluginsReadBackWhole) {
  ProjectContent content;
  content.name = QStringLiteral("Big");
  QDir(folder_.path()).mkdir("many");
  for (int index = 0; index < 1000; ++index) {
    // The index is padded to four digits, so 7 gives "many/f0007.tz".
    const QString name = path(QStringLiteral("many/f%1.tz").arg(index, 4, 10, QLatin1Char('0')));
    writeFile(name, "f");
    Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setInt("index", index);
    content.files.push_back({-1, name, bag});
  }
  // Two ways to stay unsettled: no handler knows "unknown", while "tz" has one but the file is not
  // there. Each carries a bag whose content must survive.
  for (const char* unsettled : {"absent/a.unknown", "absent/b.tz"}) {
    Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString("kept", unsettled);
    content.files.push_back({-1, path(unsettled), bag});
  }
  // A bag inside a bag shows that a block nobody understands is kept to its full depth.
  Ref<JEditor::PropertyBag> nested = JEditor::PropertyBag::create();
  nested->setString("deep", "1");
  Ref<JEditor::PropertyBag> block = JEditor::PropertyBag::create();
  block->setBag("inner", nested);
  // No builder has this name, so the block can only survive if the manager itself holds on to it.
  content.data.push_back({-1, QStringLiteral("vesk/test/absent"), block});
  content.prefs.push_back({-1, QStringLiteral("Core/Page"), nested});
  ASSERT_GT(JEditor::writeProjectContent(path("big.jep"), content), 0);

  openProject(path("big.jep"));
  EXPECT_EQ(base_.items.size(), 1000u);
  // The two entries made no items, but they are remembered by name for the next save.
  EXPECT_EQ(files().unsettledFiles(), QStringList({path("absent/a.unknown"), path("absent/b.tz")}));
  // Saving must really rewrite the project file, or the test would read back its own input.
  files().setProjectChanged();
  ASSERT_TRUE(files().saveAll());

  ProjectContent back;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(path("big.jep"), back, error)) << error.toStdString();
  ASSERT_EQ(back.files.size(), 1002u);
  // Equal indices at equal places prove both that each bag stayed with its file and that the order
  // held.
  for (int index = 0; index < 1000; ++index) {
    int value = -1;
    ASSERT_TRUE(back.files[index].data->getInt("index", value));
    ASSERT_EQ(value, index);
  }
  QString kept;
  // The loaded files take places 0 to 999 and the unsettled ones follow, so 1001 is the second of
  // them.
  EXPECT_TRUE(back.files[1001].data->getString("kept", kept));
  EXPECT_EQ(kept, "absent/b.tz");
  // The registered data handler writes a block although the project had none for it, and the kept
  // block of the absent one follows.
  ASSERT_EQ(back.data.size(), 2u);
  EXPECT_EQ(back.data[0].name, "vesk/test/data");
  EXPECT_EQ(back.data[1].name, "vesk/test/absent");
  Ref<JEditor::PropertyBag> inner;
  ASSERT_TRUE(back.data[1].data->getBag("inner", inner));
  EXPECT_TRUE(inner->getString("deep", kept));
  ASSERT_EQ(back.prefs.size(), 1u);
  EXPECT_EQ(back.prefs[0].name, "Core/Page");
}

TEST_F(FileManagerTest, AProjectFileThatCannotBeWrittenIsReportedKeptWholeAndStillChanged) {
  const QString project = writeProject("p.jep", {"y.tz"});
  openProject(project);
  const QByteArray before = readFile(project);
  files().project()->setName(QStringLiteral("Renamed"));
  bool saved = true;
  {
    // Writes fail for as long as this object lives, so the braces end the condition before the
    // results are read.
    ProjectTest::FullDisk full;
    saved = files().saveAll();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(lastMessage(), "Can't save project / The project file '" + project + "' could not be written.");
  // The old bytes must be intact, which rules out a save that empties the file before it knows it
  // can write.
  EXPECT_EQ(readFile(project), before);
  EXPECT_TRUE(files().project()->changed());

  recorder_->take();
  // Yes asks for a save that cannot succeed. Closing anyway would lose the change, so the close
  // reports false and stops before closeStarted.
  prompter_.answerButton(0);
  bool ok = true;
  {
    ProjectTest::FullDisk full;
    files().closeOpenFiles(&ok);
  }
  EXPECT_FALSE(ok) << "the close stops as a cancelled one";
  EXPECT_EQ(recorder_->take(), "closePreCheckSave");
  ASSERT_TRUE(files().project());
  EXPECT_EQ(base_.items.size(), 1u);

  // For a read-only project there is nothing to write, so Save All reports success with the file
  // left alone, and Yes on closing does not write it either.
  files().project()->setReadOnly(true);
  EXPECT_TRUE(files().saveAll());
  EXPECT_EQ(readFile(project), before) << "a read-only project is never written";
  prompter_.answerButton(0);
  files().closeOpenFiles(&ok);
  EXPECT_EQ(readFile(project), before);
}

}  // namespace

namespace {

// Reports start and end at once, so the signals the file manager sends around an export can be
// counted.
class TestExporter : public JEditor::FileExporter {
 public:
  QString name() override { return QStringLiteral("vesk/test/exporter"); }
  QString title() override { return QStringLiteral("Test Export"); }
  void doExport() override {
    emit exportStarted();
    emit exportCompleted();
  }
};

// Turns a menu into text that one comparison can check: "-" for a separator and " (off)" after a
// disabled entry. Positions are kept, so an index into this list is also an index into the menu's
// actions.
QStringList texts(QMenu& menu) {
  QStringList found;
  for (QAction* action : menu.actions()) {
    found.append(action->isSeparator() ? QStringLiteral("-")
                                       : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
  }
  return found;
}

TEST_F(FileManagerTest, TheFileMenuFollowsTheProjectAndExportsRunBetweenUnplugAndReplug) {
  // Exporters have to be registered before the menu is built, so this precedes the first files()
  // call.
  TestExporter exporter;
  manager_.plugins().registerBuilder(&exporter);
  QMainWindow window;
  QMenu menu;
  QToolBar toolBar;
  files().addFileMenuItems(&menu, &toolBar, &window);
  EXPECT_EQ(texts(menu), QStringList({"&New Project...", "&Open Project...", "Open J &Database...",
                                      "&Close Project (off)", "-", "&Save All (off)", "Save Project &As... (off)", "-",
                                      "Export (off)", "Import (off)", "-", "&Recent"}));
  QStringList onToolBar;
  for (QAction* action : toolBar.actions()) onToolBar.append(action->objectName());
  EXPECT_EQ(onToolBar, QStringList({"acFileNew", "acFileOpen", "acJFileOpen", "acFileSave"}));
  EXPECT_EQ(window.windowTitle(), "JEditor - no project");

  const QString project = writeProject("p.jep", {"y.tz"});
  openProject(project);
  EXPECT_EQ(window.windowTitle(), "JEditor - " + project);
  EXPECT_EQ(texts(menu)[8], "Export") << "enabled with a project open, as exporters exist";
  EXPECT_EQ(texts(menu)[9], "Import (off)") << "a plain entry without importers";
  ASSERT_TRUE(files().recentList());
  EXPECT_EQ(files().recentList()->entries().front(), project);

  recorder_->take();
  // The spies watch the file manager and not the exporter, so they show that its signals are
  // passed on.
  QSignalSpy started(&files(), &JEditor::FileManager::exportStarted);
  QSignalSpy completed(&files(), &JEditor::FileManager::exportCompleted);
  // Entry 8 is Export, and its submenu holds the one registered exporter.
  menu.actions()[8]->menu()->actions()[0]->trigger();
  // Unplug and replug surround the export as they do in Save All, but here neither is sent while
  // busy or with the history suspended.
  EXPECT_EQ(recorder_->take(), "saveUnplugData, saveReplugData");
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(completed.count(), 1);

  files().project()->setReadOnly(true);
  files().setProjectChanged();
  files().saveAll();
  EXPECT_EQ(window.windowTitle(), "JEditor - " + project + " (read-only)");
  prompter_.answerButton(1);
  bool ok = true;
  files().closeOpenFiles(&ok);
  EXPECT_EQ(window.windowTitle(), "JEditor - no project");
}

TEST_F(FileManagerTest, TheRecentEntryOfAMissingProjectLeavesTheOpenOneAndAnswersCancelChangeNothing) {
  QMenu menu;
  // Both the tool bar and the window may be left out; the menu works without them.
  files().addFileMenuItems(&menu, nullptr, nullptr);
  const QString gone = writeProject("gone.jep", {"y.tz"});
  openProject(gone);
  bool ok = true;
  files().closeOpenFiles(&ok);
  // Removed only after it was opened and closed, so the recent list already knows it.
  QFile::remove(gone);
  const QString project = writeProject("p.jep", {"z.tz"});
  openProject(project);
  QMenu* recent = menu.actions().last()->menu();
  // The menu is never shown on screen, so aboutToShow is emitted by hand to bring its entries up
  // to date before one is picked by position.
  const auto choose = [recent](int index) {
    emit recent->aboutToShow();
    recent->actions().at(index)->trigger();
  };
  // The newest comes first, so index 0 is the open project and index 1 the one removed.
  EXPECT_EQ(files().recentList()->entries(), QList<QString>({project, gone}));

  choose(0);
  EXPECT_EQ(files().project()->fileName(), project) << "the open project's entry does nothing";
  journal().clear();
  recorder_->take();
  choose(1);
  EXPECT_EQ(lastMessage(), "Can't open project / The project file '" + gone +
                               "' could not be opened: File doesn't exist.");
  EXPECT_EQ(files().project()->fileName(), project);
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_EQ(files().recentList()->entries(), QList<QString>({project, gone})) << "the entry keeps its place";

  files().setProjectChanged();
  prompter_.answerButton(2);
  choose(1);
  // The record was last emptied before the missing entry was first chosen, so it holds one
  // pre-check from that attempt and one from the cancelled attempt.
  EXPECT_EQ(recorder_->take(), "closePreCheckSave, closePreCheckSave");
  EXPECT_EQ(lastQuestion().caption, "Save project settings and file(s) ?");
  EXPECT_TRUE(files().project()->changed());
  EXPECT_EQ(files().recentList()->entries(), QList<QString>({project, gone}));
  // The cancelled change is still pending, so the last close asks again and is told No.
  prompter_.answerButton(1);
  files().closeOpenFiles(&ok);
}

// A name is rewritten only if a single letter stands where the drive would be and a path follows
// it, as "//c/dir/file.jep" becomes "c:/dir/file.jep". A digit, or nothing after the drive, leaves
// the name as it was.
TEST(StartName, NamesOfOtherSystemsBecomeDriveNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"//c/dir/file.jep", "c:/dir/file.jep"},   {"/cygdrive/d/levels/a.jep", "d:/levels/a.jep"},
      {"//1/dir/file.jep", "//1/dir/file.jep"},  {"//c/", "//c/"},
      {"/cygdrive/d/", "/cygdrive/d/"},           {"/home/level.jep", "/home/level.jep"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(JEditor::rewriteStartName(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;
  }
}

TEST_F(FileManagerTest, RelativeNamesAreTakenInTheProjectFilesFolder) {
  QDir(folder_.path()).mkdir("sub");
  writeFile(path("sub/r.tz"), "r");
  // The entry is relative and written with a backslash, so it must be both converted and joined to
  // the project's folder. The older version 1.0 is accepted too.
  writeFile(path("rel.jep"),
            "<JEditor><Project version=\"1.0\"><File filename=\"sub\\r.tz\"/></Project></JEditor>");
  const QString before = QDir::currentPath();
  openProject(path("rel.jep"));
  ASSERT_EQ(base_.items.size(), 1u);
  // Canonical paths are compared because the joined name may spell the same file differently, for
  // instance through a linked temporary folder.
  EXPECT_EQ(QFileInfo(base_.items[0]->fileName()).canonicalFilePath(), QFileInfo(path("sub/r.tz")).canonicalFilePath());
  EXPECT_EQ(QDir::currentPath(), before) << "the current folder never changes";
}

}  // namespace
