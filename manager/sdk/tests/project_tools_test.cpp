// The file copier (progress, errors, a failed write that leaves the target whole, the temporary folder and the
// base database file), the recent list over the configuration store, and the properties dialog.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>

#include "file_copier_impl.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/mgr_utils.h"
#include "jsys/config.h"
#include "jsys/file_test_hooks.h"
#include "project_dialogs.h"
#include "project_fakes.h"
#include "recent_list.h"

namespace {

using JEditor::FileCopier;
using JEditor::RecentList;
using JEditor::ScriptedPrompter;
using ProjectTest::readFile;
using ProjectTest::writeFile;

// The members are made from top to bottom and destroyed in reverse: the prompter goes first, then
// the folder with its files, and the application last.
class ProjectTools : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  QString path(const QString& name) const { return folder_.filePath(name); }

  // Runs one copy with a copier of its own and returns the percentages in the order they were
  // emitted, while the copier's message lands in error. The result is checked with EXPECT because
  // a gtest ASSERT can't be used in a function that returns a value.
  QList<unsigned int> copy(const QString& source, const QString& target, bool overwrite, bool expected,
                           QString& error) {
    Utils::Ref<FileCopier> copier = FileCopier::create();
    QList<unsigned int> progress;
    QObject::connect(copier.get(), &FileCopier::updateProgress, [&progress](unsigned int percent) {
      progress.append(percent);
    });
    EXPECT_EQ(copier->copy(source, target, overwrite, error), expected) << error.toStdString();
    return progress;
  }

  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir folder_;
  ScriptedPrompter prompter_;
};

TEST_F(ProjectTools, CopiesReportTheirProgressAndTheirErrors) {
  QString error;
  writeFile(path("empty"), "");
  // An empty source has no block to report, so just the starting 0 and the closing 100 remain.
  EXPECT_EQ(copy(path("empty"), path("empty copy"), false, true, error), QList<unsigned int>({0, 100}));
  EXPECT_TRUE(QFileInfo::exists(path("empty copy")));

  const QByteArray bytes(20000, 'j');
  writeFile(path("level.j"), bytes);
  // The steps fit blocks of 8192 bytes: 8192 of 20000 is 40.96 percent, cut to 40, 16384 is 81.92,
  // cut to 81, and the last 3616 bytes reach 100. The second 100 is the closing one that the empty
  // file gets too.
  EXPECT_EQ(copy(path("level.j"), path("copy.j"), false, true, error), QList<unsigned int>({0, 40, 81, 100, 100}));
  EXPECT_EQ(readFile(path("copy.j")), bytes);

  writeFile(path("kept.j"), "kept");
  // Without overwrite an existing target is refused, and the next lines check that its content
  // hasn't been touched.
  copy(path("level.j"), path("kept.j"), false, false, error);
  EXPECT_EQ(error, "Target file exists");
  EXPECT_EQ(readFile(path("kept.j")), "kept");
  copy(path("absent.j"), path("other.j"), true, false, error);
  EXPECT_EQ(error, "Couldn't open source file.");
  copy(path("level.j"), path("no folder/x.j"), true, false, error);
  EXPECT_EQ(error, "Couldn't open destination file.");

  // The mode is set to one that a newly made file would not usually get, so a replacement that
  // lost the old file's permissions would be noticed below.
  chmod(path("kept.j").toUtf8().constData(), 0640);
  copy(path("level.j"), path("kept.j"), true, true, error);
  EXPECT_EQ(readFile(path("kept.j")), bytes);
  struct stat info;
  ASSERT_EQ(stat(path("kept.j").toUtf8().constData(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permission bits";
}

// Answers the full count for each write but the second, for which it gives half, as if the disk
// took 4096 of 8192 bytes. The counter comes in through the pointer given when the hook was set.
int32_t failSecondBlock(void* calls, JIF_FileHandle*, uint32_t, const void*, int32_t count) {
  return ++*static_cast<int*>(calls) == 2 ? count / 2 : count;
}

TEST_F(ProjectTools, AWriteThatFailsMidwayLeavesThePreviousTargetWholeAndNoPartBeside) {
  // The source has to be longer than one block, or there would be no second write to fail.
  writeFile(path("level.j"), QByteArray(20000, 'n'));
  writeFile(path("saved.j"), "the last good save");
  int calls = 0;
  JIF_SetWriteHook(failSecondBlock, &calls);
  QString error;
  const QList<unsigned int> progress = copy(path("level.j"), path("saved.j"), true, false, error);
  // The hook holds for the process and points at the local counter, so it is taken away before the
  // checks and before the counter goes out of scope.
  JIF_SetWriteHook(nullptr, nullptr);
  EXPECT_EQ(error, "Couldn't write to destination file.");
  // The first block of 8192 bytes is reported as 40; the failed one reports nothing, and the
  // closing 100 is missing too.
  EXPECT_EQ(progress, QList<unsigned int>({0, 40}));
  EXPECT_EQ(readFile(path("saved.j")), "the last good save");
  // The two are level.j and saved.j; a partial copy left under another name would be a third.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2) << "the partial copy is removed";
}

void growOnFirstRead(void* grown, JIF_FileHandle*, uint32_t, int32_t) {
  auto* done = static_cast<std::pair<QString, bool>*>(grown);
  if (done->second) return;
  // The flag is set before the file is touched, so later calls return at once and the source grows
  // a single time, from 10000 to 40000 bytes.
  done->second = true;
  QFile file(done->first);
  if (file.open(QIODevice::Append)) file.write(QByteArray(30000, 'g'));
}

TEST_F(ProjectTools, TheProgressOfASourceThatGrowsWhileCopiedStaysWithinAHundred) {
  writeFile(path("growing.j"), QByteArray(10000, 's'));
  std::pair<QString, bool> grown{path("growing.j"), false};
  JIF_SetReadCallHook(growOnFirstRead, &grown);
  QString error;
  // Measured against the 10000 bytes the source had at first, the 40000 bytes copied would come to
  // 400 percent, so the progress needs a cap.
  const QList<unsigned int> progress = copy(path("growing.j"), path("grown copy.j"), false, true, error);
  JIF_SetReadCallHook(nullptr, nullptr);
  // This stops the test on an empty list, for which back() below would be undefined.
  ASSERT_FALSE(progress.isEmpty());
  for (unsigned int percent : progress) EXPECT_LE(percent, 100u);
  EXPECT_EQ(progress.back(), 100u);
}

TEST_F(ProjectTools, TheTemporaryFolderIsTheFirstWritableOneNamedElseTheSystemsOwn) {
  writeFile(path("a file"), "");
  QDir(folder_.path()).mkdir("tmp");
  const char* variables[] = {"TEMP", "TEMPDIR", "TMP", "TMPDIR"};
  // In the order of the variables these are a path that doesn't exist, a plain file, a usable
  // folder and another usable folder. The answer is therefore the third: the first two have to be
  // passed over, and TMP has to win over TMPDIR.
  const QByteArray values[] = {path("absent").toUtf8(), path("a file").toUtf8(), path("tmp").toUtf8(),
                               folder_.path().toUtf8()};
  for (int index = 0; index < 4; ++index) setenv(variables[index], values[index].constData(), 1);
  EXPECT_EQ(FileCopier::tmpDir(), path("tmp"));
  for (const char* variable : variables) unsetenv(variable);
  EXPECT_EQ(FileCopier::tmpDir(), "/tmp");

  setenv("TMP", folder_.path().toUtf8().constData(), 1);
  ProjectTest::FakeManager manager;
  // This file manager is a temporary that dies at the end of the statement; only its name is kept,
  // and the check below finds the folder gone. The second manager stays alive, so its two names
  // can share one folder.
  const QString first = Utils::Ref<JEditor::FileManagerImpl>(new JEditor::FileManagerImpl(manager, {}))->tempFileName();
  Utils::Ref<JEditor::FileManagerImpl> files(new JEditor::FileManagerImpl(manager, {}));
  const QString second = files->tempFileName();
  const QString third = files->tempFileName();
  unsetenv("TMP");
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).path())) << "the folder goes with its file manager";
  EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
  EXPECT_EQ(QFileInfo(second).path(), QFileInfo(third).path());
  EXPECT_NE(second, third);
  EXPECT_TRUE(second.startsWith(folder_.path() + "/jeditor-"));
  struct stat info;
  ASSERT_EQ(stat(QFileInfo(second).path().toUtf8().constData(), &info), 0);
  // Only the owner may enter or list the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Gives a temporary name of a file manager made in another process.
QString nameFromAnotherProcess() {
  // The child sends the name through this pipe, as it shares no memory with the parent after the
  // fork.
  int ends[2];
  if (pipe(ends) != 0) return QString();
  const pid_t child = fork();
  if (child == 0) {
    ProjectTest::FakeManager manager;
    const QByteArray name =
        Utils::Ref<JEditor::FileManagerImpl>(new JEditor::FileManagerImpl(manager, {}))->tempFileName().toUtf8();
    // The temporary file manager is already gone here, and its folder with it, so what is sent is
    // a name whose folder no longer exists.
    if (write(ends[1], name.constData(), name.size()) < 0) _exit(1);
    // Leaving through _exit skips the exit handlers and static destructors, which belong to the
    // parent; with a plain return the child would run the rest of the tests a second time.
    _exit(0);
  }
  // The parent must close its own writing end, or the read below would wait forever if the child
  // ended without writing. It also makes a failed fork end in an empty name, since then nobody is
  // left to write.
  close(ends[1]);
  char buffer[4096];
  const ssize_t read = ::read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  int status = 0;
  // Collects the ended child, so it doesn't stay behind as a zombie.
  waitpid(child, &status, 0);
  return read > 0 ? QString::fromUtf8(buffer, static_cast<int>(read)) : QString();
}

TEST_F(ProjectTools, TemporaryNamesOfTwoProcessesNeverCollide) {
  setenv("TMP", folder_.path().toUtf8().constData(), 1);
  // TMP is set before the fork, so the child inherits it and both processes make their folders in
  // the same place. The other folder has been removed by the time ours is made, so the names must
  // differ by themselves and not because one is taken.
  const QString theirs = nameFromAnotherProcess();
  ProjectTest::FakeManager manager;
  Utils::Ref<JEditor::FileManagerImpl> files(new JEditor::FileManagerImpl(manager, {}));
  const QString ours = files->tempFileName();
  unsetenv("TMP");
  // An empty name means that the pipe, the fork or the write failed; it would differ from ours and
  // prove nothing.
  ASSERT_FALSE(theirs.isEmpty());
  EXPECT_TRUE(theirs.startsWith(folder_.path() + "/jeditor-")) << theirs.toStdString();
  EXPECT_NE(QFileInfo(theirs).path(), QFileInfo(ours).path()) << "each process has a folder of its own";
}

TEST_F(ProjectTools, TheBaseDatabaseFileIsCheckedWithItsMessages) {
  // Reads the newest question at each call, so it has to be called straight after the step whose
  // message is meant.
  const auto message = [this] { return prompter_.questions().back().caption + " / " + prompter_.questions().back().text; };
  const QString hint = "\nUse Tools...Preferences...Paths...Base J File\nto configure.";
  JEditor::BaseJPref::instance().setBaseJPath(QString());
  EXPECT_TRUE(FileCopier::baseJFile().isNull());
  EXPECT_EQ(message(),
            "Base J File unconfigured / Can't create blank J file, there is no\nbase template file configured. "
            "Use\nTools...Preferences...Paths...Base J File\nto configure.");
  JEditor::BaseJPref::instance().setBaseJPath(path("absent.j"));
  EXPECT_TRUE(FileCopier::baseJFile().isNull());
  EXPECT_EQ(message(), "Can't find configured file / The configured base J file '" + path("absent.j") +
                           "' does not exist." + hint);
  // A folder exists but can't be read as a file, which reaches the third message without changing
  // permissions, something a process run as root would not feel.
  JEditor::BaseJPref::instance().setBaseJPath(folder_.path());
  EXPECT_TRUE(FileCopier::baseJFile().isNull());
  EXPECT_EQ(message(), "Can't read configured file / The configured base J file '" + folder_.path() +
                           "' is not readable." + hint);

  writeFile(path("Base.J"), "base");
  JEditor::BaseJPref::instance().setBaseJPath(path("base.j"));
  // The answer keeps the spelling of the setting, base.j, though the file on disk is Base.J. The
  // blank file made next shows that the copy finds its source under that spelling too.
  EXPECT_EQ(FileCopier::baseJFile(), path("base.j")) << "found whatever the case of its name";
  EXPECT_TRUE(FileCopier::createBlankJFile(path("new.j")));
  EXPECT_EQ(readFile(path("new.j")), "base");
  EXPECT_FALSE(FileCopier::createBlankJFile(path("no folder/new.j")));
  // The message ends with the copier's own error, so the reason for the failure reaches the user.
  EXPECT_EQ(message(), "Can't create new file / Couldn't copy template J file " + path("base.j") +
                           " to chosen file " + path("no folder/new.j") + ": Couldn't open destination file.");
}

// Reads the store directly, so the checks see what was saved and not what a list holds in memory.
QString entry(int index) {
  return JEditor::MgrUtils::readConfigString(
      QByteArray("JEditor.Manager.FileManager.RecentList.Tests.Entry" + QByteArray::number(index)).constData());
}

TEST_F(ProjectTools, TheRecentListKeepsTheNewestTenAndMergesNamesWithoutRegardToCase) {
  QMenu menu;
  {
    RecentList list(QStringLiteral("Tests"), &menu, 10);
    // Eleven names go into a list of ten, so p0 falls off the end. D:/P5.JEP then equals d:/p5.jep
    // but for case: the old entry goes, the new spelling takes the front, and the size stays ten.
    for (int index = 0; index < 11; ++index) list.onItemOpened(QStringLiteral("d:/p%1.jep").arg(index));
    list.onItemOpened(QStringLiteral("D:/P5.JEP"));
    EXPECT_EQ(list.entries().size(), 10);
    EXPECT_EQ(list.entries().front(), "D:/P5.JEP");
    EXPECT_FALSE(list.entries().contains("d:/p5.jep"));
    EXPECT_FALSE(list.entries().contains("d:/p0.jep"));
  }
  EXPECT_EQ(entry(0), "D:/P5.JEP");
  EXPECT_EQ(entry(1), "d:/p10.jep");
  // The stored order is P5, p10, p9, p8 and so on, so Entry3 is p8. With it deleted the reload has
  // to step over the gap and still read the entries behind it, which leaves nine.
  ASSERT_EQ(JIF_DeleteConfigValue("JEditor.Manager.FileManager.RecentList.Tests.Entry3"), 0);
  RecentList reloaded(QStringLiteral("Tests"), &menu, 10);
  EXPECT_EQ(reloaded.entries().size(), 9) << "an entry that cannot be read is skipped";
  EXPECT_FALSE(reloaded.entries().contains("d:/p8.jep"));
}

TEST_F(ProjectTools, AStoredSizeBeyondTheMaximumReadsOnlyTheEntriesTheListHolds) {
  // The size is the largest signed 32-bit number, so a loop that believed it would run about two
  // billion times. Of the twelve entries stored the list takes p0 to p9, with Entry0 at the front.
  ASSERT_EQ(JIF_PutConfigNumber("JEditor.Manager.FileManager.RecentList.Huge.Size", 2147483647), 0);
  for (int index = 0; index < 12; ++index) {
    const QByteArray name = "JEditor.Manager.FileManager.RecentList.Huge.Entry" + QByteArray::number(index);
    ASSERT_EQ(JIF_PutConfigString(name.constData(), QByteArray("p" + QByteArray::number(index)).constData()), 0);
  }
  QMenu menu;
  RecentList list(QStringLiteral("Huge"), &menu, 10);
  EXPECT_EQ(list.entries().size(), 10);
  EXPECT_EQ(list.entries().front(), "p0");
  EXPECT_EQ(list.entries().back(), "p9");
}

TEST_F(ProjectTools, ChoosingAnEntryClosesThenOpensUnlessItIsOpenOrTheCloseIsCancelled) {
  QMenu menu;
  RecentList list(QStringLiteral("Choices"), &menu, 10);
  list.onItemOpened(QStringLiteral("a.jep"));
  // Opened last, b.jep is at index 0 and counts as the open one, while a.jep is at index 1.
  list.onItemOpened(QStringLiteral("b.jep"));
  QStringList asked;
  bool allowClose = true;
  // The listener answers through the pointer: false stands for a user who cancelled the close, and
  // then no open may follow.
  QObject::connect(&list, &RecentList::itemOpenRequested, [&](bool* ok) {
    asked.append("close");
    *ok = allowClose;
  });
  QObject::connect(&list, &RecentList::itemOpened, [&](const QString& name, bool*) { asked.append("open " + name); });
  const auto choose = [&](int index) {
    // A real popup emits this before it shows, so the actions are looked up only afterwards, when
    // the menu has had its chance to follow the list.
    emit list.menu()->aboutToShow();
    list.menu()->actions().at(index)->trigger();
  };
  choose(0);
  EXPECT_TRUE(asked.isEmpty()) << "b.jep is open already";
  allowClose = false;
  choose(1);
  EXPECT_EQ(asked, QStringList({"close"}));
  EXPECT_EQ(list.entries(), QList<QString>({"b.jep", "a.jep"})) << "a cancelled close changes nothing";
  allowClose = true;
  choose(1);
  // The first close is left from the cancelled attempt; this attempt adds a close and then the
  // open.
  EXPECT_EQ(asked, QStringList({"close", "close", "open a.jep"}));
  EXPECT_EQ(list.entries(), QList<QString>({"a.jep", "b.jep"}));
}

TEST_F(ProjectTools, ThePropertiesDialogIsReadOnlyForAReadOnlyProjectAndKeepsEditsOnEscape) {
  JEditor::ProjectPropsDlgImpl readOnly(true, nullptr, "ProjectPropsDlgImpl", true, Qt::WindowFlags());
  EXPECT_EQ(readOnly.windowTitle(), "Project Properties (read-only)");
  EXPECT_TRUE(readOnly.edtName_->isReadOnly());
  EXPECT_TRUE(readOnly.edtDescription_->isReadOnly());
  EXPECT_TRUE(readOnly.edtFilename_->isReadOnly());

  JEditor::ProjectImpl project(QString::fromUtf8(JEditor::kNewProjectName), true);
  project.setName(QStringLiteral("Old"));
  // Setting the name may mark the project, so the mark is cleared to make changed() below speak
  // for the dialog alone.
  project.setChanged(false);
  prompter_.answerForm([](QDialog& form) {
    EXPECT_FALSE(form.findChild<QLineEdit*>("edtName_")->isReadOnly());
    EXPECT_EQ(form.findChild<QLineEdit*>("edtFilename_")->text(), "[New Project]");
    return int(QDialog::Rejected);
  });
  project.showProperties();
  EXPECT_FALSE(project.changed()) << "unchanged fields change nothing";
  prompter_.answerForm([](QDialog& form) {
    form.show();
    QLineEdit* name = form.findChild<QLineEdit*>("edtName_");
    name->setText("New");
    // The form is left by the key itself and its own result is returned, so the test covers what
    // Escape does to an edited form. The new name is kept although the user didn't confirm it.
    QTest::keyClick(&form, Qt::Key_Escape);
    return form.result();
  });
  project.showProperties();
  EXPECT_EQ(project.name(), "New");
  EXPECT_TRUE(project.changed());
}

}  // namespace
