// The database items over the sample database that the data shell imports: a working copy is edited and the
// original changes only on Save, where the shell then reads the new name; Save As makes the new file the
// item's; a read-only file is never written; new databases and JML files; a copy back that cannot be written
// tells why and leaves the original whole; close deletes the working copy; a file another writer holds opens
// read-only, a writable one holds the store's lock while open, and one changed since its copy is not written over;
// File > Exit and the window's close ask first.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "jdata_test_support.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/instance.h"
#include "jserver/zone.h"
#include "jsys/file.h"

namespace {

using JDataTest::bytesOf;
using JDataTest::modifiedAt;

// While it lives no file of the process may grow beyond a few bytes: writes fail as on a full disk, for root
// too.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test has to handle.
    previous_ = signal(SIGXFSZ, SIG_IGN);
    // Starting from the saved values keeps the hard limit. Only the soft one is lowered, which any
    // process may raise again afterwards.
    rlimit tiny = saved_;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FullDisk() {
    // The limit goes back before the signal handler, so no write can meet the small limit with the
    // default action in force.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another instance
  // relies on them.
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_;
  void (*previous_)(int);
};

class DatabaseItem : public JDataTest::Editor {
 protected:
  // Loads the file as a project would, with the access given in its property bag. The result is
  // null when loading fails or gives another kind of item, so callers check it first.
  Utils::Ref<JEditor::JFileItem> open(const QString& fileName, const char* access) {
    Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString("access", access);
    return Utils::Ref<JEditor::JFileItem>(dynamic_cast<JEditor::JFileItem*>(handler().loadItem(fileName, bag).get()));
  }
  // The shell opens the file read-only in a process of its own, so the listing shows what is on
  // disk and not what the editor holds in memory.
  std::string listed(const QString& fileName, const char* className) {
    return JDataTest::runJds(folder_.path(), "r '" + fileName.toStdString() + "' -c 'list " + className + "'").output;
  }
};

TEST_F(DatabaseItem, TheOriginalChangesOnlyOnSaveAndTheShellThenReadsTheNewName) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  // Connected before the load, since the progress signals are sent while the file is being opened.
  QSignalSpy loading(&handler(), &JEditor::FileHandler::updateProgress);
  const Utils::Ref<JEditor::JFileItem> item = open(sample, "read-modify-create");
  ASSERT_TRUE(item);
  ASSERT_FALSE(loading.isEmpty()) << "the working copy's progress reaches the file manager through the handler";
  EXPECT_EQ(loading.first().at(0).toUInt(), 0u);
  EXPECT_EQ(loading.last().at(0).toUInt(), 100u);
  EXPECT_FALSE(item->readOnly());
  QString access;
  EXPECT_TRUE(item->projectData()->getString("access", access));
  EXPECT_EQ(access, "read-modify-create");
  EXPECT_EQ(workingFiles().size(), 1) << "one working copy";
  {
    J::Database database = item->database();
    ASSERT_TRUE(database.valid());
    EXPECT_EQ(database.access(), J::Database::kReadModifyCreate);
    EXPECT_NE(QString::fromUtf8(static_cast<const char*>(database.name())), sample) << "not the original";
    J::Instance crate = J::Instance::find("crate", database);
    ASSERT_TRUE(crate.valid());
    ASSERT_EQ(crate.rename("box"), 0u);
    // The top bit of the result marks an error. Other bits may be set on success, so the whole
    // value is not compared with zero.
    ASSERT_EQ(database.save() & 0x80000000u, 0u);
  }
  EXPECT_EQ(bytesOf(sample), original) << "the working copy took the change";
  // Saving the database touches only the working copy and does not mark the item; it wants saving
  // once `markChanged` is called.
  EXPECT_FALSE(item->shouldSave());
  item->markChanged();
  EXPECT_TRUE(item->shouldSave());

  QSignalSpy progress(item.get(), &JEditor::FileItem::updateProgress);
  // This step copies the working copy back over the original, and only now do the original's bytes
  // change.
  item->save();
  EXPECT_FALSE(item->shouldSave());
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last().at(0).toUInt(), 100u);
  EXPECT_NE(bytesOf(sample), original);
  const std::string instances = listed(sample, "Instance");
  // The listing puts the size after the name, so "box size" matches an instance with exactly that
  // name.
  EXPECT_NE(instances.find("box size"), std::string::npos) << instances;
  EXPECT_EQ(instances.find("crate size"), std::string::npos) << instances;

  handler().closeAll();
  EXPECT_FALSE(J::Instance::find("box").valid()) << "the database is unmounted";
  EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(", ");
}

TEST_F(DatabaseItem, SaveAsWritesTheNewFileWhichTheItemThenSavesTo) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  const Utils::Ref<JEditor::JFileItem> item = open(sample, "read-modify-create");
  ASSERT_TRUE(item);
  // The database is not saved by the test here, so Save As itself has to bring the change in
  // memory into the new file.
  ASSERT_EQ(J::Zone::find("hall", item->database()).rename("lobby"), 0u);
  // Under a JML file's name the database would open as JML: the name is refused and nothing is written.
  item->saveAs(path("copy.jml"));
  EXPECT_EQ(lastMessage(), "Can't save J File / Couldn't copy from file " + sample + " to file " + path("copy.jml") +
                               ":\nThe new name is not a file of the same kind.");
  // A refused name must leave the item with its old file, so that later saves still go to the
  // sample.
  EXPECT_EQ(item->fileName(), sample);
  EXPECT_FALSE(QFile::exists(path("copy.jml")));
  item->saveAs(path("copy.j"));
  EXPECT_EQ(item->fileName(), path("copy.j"));
  EXPECT_EQ(item->displayName(), "copy.j");
  EXPECT_EQ(bytesOf(sample), original) << "Save As leaves the old file";
  EXPECT_NE(listed(path("copy.j"), "Zone").find("lobby"), std::string::npos);
  // The garden is renamed only after the Save As, so finding "yard" in the copy shows that a plain
  // save now goes to the new file.
  ASSERT_EQ(J::Zone::find("garden", item->database()).rename("yard"), 0u);
  item->save();
  EXPECT_NE(listed(path("copy.j"), "Zone").find("yard"), std::string::npos);
  EXPECT_EQ(bytesOf(sample), original);
}

TEST_F(DatabaseItem, AReadOnlyFileKeepsItsBytesAndTimeThroughSaveAllAndClose) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  // The time is kept as well as the bytes, because rewriting the same content would leave the
  // bytes equal.
  const QDateTime time = modifiedAt(sample);
  openProject(writeProject("read.jep", {sample}, "read"));
  ASSERT_EQ(handler().itemCount(), 1u);
  const JEditor::FileItem::REF item = handler().item(0);
  EXPECT_TRUE(item->readOnly());
  auto* file = dynamic_cast<JEditor::JFileItem*>(item.get());
  EXPECT_EQ(file->database().access(), J::Database::kRead);
  EXPECT_TRUE(handler().writableFiles().count() == 0);
  J::Zone::find("hall", file->database()).rename("lobby");
  item->markChanged();
  // Marking a read-only item as changed has no effect, so Save All and the close have nothing to
  // write for it.
  EXPECT_FALSE(item->shouldSave());
  // Each way of saving is tried in turn: directly, under its own name, and through the file
  // manager. None may touch the file.
  item->save();
  item->saveAs(sample);
  files().saveAll();
  bool closed = true;
  files().closeOpenFiles(&closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(handler().itemCount(), 0u);
  EXPECT_EQ(bytesOf(sample), original);
  EXPECT_EQ(modifiedAt(sample), time);
  EXPECT_TRUE(workingFiles().isEmpty());
}

TEST_F(DatabaseItem, NewFilesAreABlankDatabaseAndAJmlDocumentWithItsRootOnly) {
  const JEditor::FileItem::REF database = handler().addFile(path("new.j"));
  ASSERT_TRUE(database);
  // A new database is a byte for byte copy of the configured base file.
  EXPECT_EQ(bytesOf(path("new.j")), bytesOf(path("base.j")));
  EXPECT_FALSE(database->readOnly());
  const JEditor::FileItem::REF jml = handler().addFile(path("new.jml"));
  ASSERT_TRUE(jml);
  const QByteArray text = bytesOf(path("new.jml"));
  EXPECT_TRUE(text.contains("<JObjects")) << text.constData();
  // Objects carry a name attribute, so the absence of "name=" shows that the document has its root
  // and nothing below it.
  EXPECT_FALSE(text.contains("name=")) << "no object element: " << text.constData();
  EXPECT_EQ(handler().itemCount(), 2u);

  // Without a base file there is nothing to copy, so the next call must fail, leave no file behind
  // and tell the user.
  JEditor::BaseJPref::instance().setBaseJPath(QString());
  EXPECT_FALSE(handler().addFile(path("nobase.j")));
  EXPECT_FALSE(QFile::exists(path("nobase.j")));
  bool told = false;
  // All the questions are searched, as the one wanted need not be the last one asked.
  for (const auto& question : prompter_->questions()) told = told || question.caption == "Base J File unconfigured";
  EXPECT_TRUE(told);
  EXPECT_EQ(handler().itemCount(), 2u);
}

TEST_F(DatabaseItem, ACopyThatCannotBeWrittenTellsWhyAndLeavesTheFilesAsTheyWere) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  const Utils::Ref<JEditor::JFileItem> item = open(sample, "read-modify-create");
  ASSERT_TRUE(item);
  ASSERT_EQ(J::Zone::find("hall", item->database()).rename("lobby"), 0u);
  // The change is safely in the working copy before the disk fills up, so that the copy back is
  // the step that fails.
  ASSERT_EQ(item->database().save() & 0x80000000u, 0u);
  item->markChanged();
  {
    // The limit holds for this block only; the checks after it, and the shell they start, can
    // write normally again.
    const FullDisk full;
    item->save();
  }
  EXPECT_EQ(lastMessage(), "Can't save J File / Couldn't copy from working file to original file: " + sample);
  EXPECT_TRUE(log_->errorMentions("Couldn't write to destination file."));
  // The failed save keeps the changed state, without which the later save and the close would pass
  // over the file.
  EXPECT_TRUE(item->shouldSave()) << "still to be saved";
  EXPECT_EQ(bytesOf(sample), original);
  {
    const FullDisk full;
    item->saveAs(path("full.j"));
  }
  EXPECT_EQ(lastMessage(), "Can't save J File / Couldn't copy from file " + sample + " to file " + path("full.j") +
                               ":\nCouldn't write to destination file.");
  EXPECT_EQ(item->fileName(), sample) << "the item keeps its file";
  // The destination was begun before the write failed, so the unfinished file has to be removed.
  EXPECT_FALSE(QFile::exists(path("full.j")));
  // With room again the same item saves normally: the two failures lost neither its file name nor
  // its change.
  item->save();
  EXPECT_FALSE(item->shouldSave());
  EXPECT_NE(listed(sample, "Zone").find("lobby"), std::string::npos);
}

// Another writer of the file (a second editor, the data shell) holds the store's lock on it.
TEST_F(DatabaseItem, AFileAnotherWriterHoldsOpensReadOnlyAndSaysSoAndAWritableOneHoldsTheLockWhileOpen) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  // The test takes the place of the other program by opening the file through the store, which
  // gives it the writer's lock.
  JIF_FileHandle* other = JIF_Open(sample.toUtf8().constData(), 4);
  ASSERT_NE(other, JIF_INVALID_FILE);
  {
    const Utils::Ref<JEditor::JFileItem> second = open(sample, "read-modify-create");
    ASSERT_TRUE(second);
    EXPECT_EQ(lastMessage(), "J File in use / J File " + sample + " is being written by another program: it opens "
                             "read-only.");
    // The item falls back to reading although writing was asked for. The bag checked below still
    // says "read-modify-create", so saving the project would not turn a passing conflict into a
    // lasting setting.
    EXPECT_TRUE(second->readOnly());
    EXPECT_EQ(second->database().access(), J::Database::kRead);
    QString access;
    EXPECT_TRUE(second->projectData()->getString("access", access));
    EXPECT_EQ(access, "read-modify-create") << "the project keeps the access it gave";
    J::Zone::find("hall", second->database()).rename("lobby");
    second->markChanged();
    second->save();
    EXPECT_EQ(bytesOf(sample), original);
    // Closed here so that the next open loads the file afresh instead of meeting the read-only
    // item.
    handler().closeAll();
  }
  // The lock has to be free before the next open, or that item would be read-only as well.
  JIF_Close(other);

  const Utils::Ref<JEditor::JFileItem> first = open(sample, "read-modify-create");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->readOnly());
  EXPECT_EQ(JIF_WriterHolds(sample.toUtf8().constData()), 1);
  ASSERT_EQ(J::Zone::find("hall", first->database()).rename("lobby"), 0u);
  first->markChanged();
  first->save();
  EXPECT_FALSE(first->shouldSave());
  // Saving replaces the file's content while the item is open, so the lock must still be in place
  // afterwards, or another writer could step in between two saves.
  EXPECT_EQ(JIF_WriterHolds(sample.toUtf8().constData()), 1) << "the file the save wrote is held again";
  // A second process asks for write access, which shows that the lock works beyond the editor's
  // own process.
  const JkitTesting::CommandOutcome refused = JDataTest::runJds(folder_.path(), "rw sample.j -c 'list Zone'");
  EXPECT_NE(refused.output.find("being written by another program"), std::string::npos) << refused.output;
  // Closing the item gives up the lock, after which the file can be opened for writing again.
  first->close();
  EXPECT_EQ(JIF_WriterHolds(sample.toUtf8().constData()), 0);
  EXPECT_NE(listed(sample, "Zone").find("lobby"), std::string::npos) << "the writer's save stands";
}

TEST_F(DatabaseItem, AWriteBackOverAFileThatChangedSinceItWasCopiedIsRefusedAndTheWorkingCopyKept) {
  const QString sample = sampleDatabase();
  const Utils::Ref<JEditor::JFileItem> item = open(sample, "read-modify-create");
  ASSERT_TRUE(item);
  ASSERT_EQ(J::Zone::find("hall", item->database()).rename("lobby"), 0u);
  item->markChanged();
  {
    // A program that writes without the store's lock.
    QFile changed(sample);
    // Appending alters the file after the working copy was taken. The block's end closes it, so
    // the four bytes are on disk before they are read back.
    ASSERT_TRUE(changed.open(QIODevice::Append));
    ASSERT_EQ(changed.write("more"), 4);
  }
  // Taken after the foreign write, since the refused save must preserve the other program's
  // version and not the one first opened.
  const QByteArray theirs = bytesOf(sample);
  item->save();
  EXPECT_EQ(lastMessage(), "Can't save J File / J File " + sample + " changed since the editor copied it: it was "
                           "not written over. The editor's changes stay in its working copy.");
  EXPECT_EQ(bytesOf(sample), theirs);
  EXPECT_TRUE(item->shouldSave()) << "still to be saved";
  EXPECT_EQ(workingFiles().size(), 1) << "the working copy is kept";
  EXPECT_TRUE(J::Zone::find("lobby", item->database()).valid());
  // A new name has no foreign change to protect, so the kept working copy can still be saved in
  // full.
  item->saveAs(path("mine.j"));
  EXPECT_NE(listed(path("mine.j"), "Zone").find("lobby"), std::string::npos) << "saved under another name";
}

// File > Exit and the main window's close button go through the close question of the project.
TEST_F(DatabaseItem, ExitAndTheWindowsCloseAskFirstCancelKeepsTheEditorNoLeavesTheFileAndYesSavesIt) {
  const QString sample = sampleDatabase();
  const QByteArray original = bytesOf(sample);
  const QString project = writeProject("exit.jep", {sample});
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  QAction* exit = nullptr;
  for (QAction* action : window->menuBar()->actions().at(0)->menu()->actions()) {
    // The ampersand marks the shortcut letter and is part of the action's text, so it must be in
    // the comparison.
    if (action->text() == QLatin1String("E&xit")) exit = action;
  }
  ASSERT_NE(exit, nullptr);
  // The assertions in here return from the lambda only, which is why every call to it is wrapped
  // in `ASSERT_NO_FATAL_FAILURE`.
  const auto openAndEdit = [&] {
    openProject(project);
    ASSERT_EQ(handler().itemCount(), 1u);
    auto* item = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get());
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(J::Zone::find("hall", item->database()).rename("lobby"), 0u);
    item->markChanged();
    window->show();
  };
  ASSERT_NO_FATAL_FAILURE(openAndEdit());
  // Reads the caption of the last question, so it must be called after the exit or close that asks
  // it.
  const auto asked = [this] { return prompter_->questions().back().caption; };

  // The answers go by button number: 0 is Yes, 1 is No and 2 is Cancel.
  prompter_->answerButton(2);
  exit->trigger();
  EXPECT_EQ(asked(), "Save project settings and file(s) ?");
  EXPECT_TRUE(window->isVisible()) << "Cancel keeps the editor";
  ASSERT_NE(files().project(), nullptr);
  EXPECT_EQ(bytesOf(sample), original);

  // Cancel left the project open and its item changed, so the second exit asks again without any
  // new edit.
  prompter_->answerButton(1);
  exit->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(files().project(), nullptr);
  EXPECT_EQ(bytesOf(sample), original) << "No leaves the file as it was";

  // No closed the project without saving, so the sample still has its zone hall and the same
  // rename works a second time.
  ASSERT_NO_FATAL_FAILURE(openAndEdit());
  prompter_->answerButton(0);
  // The window is closed directly this time, without the menu's action, and has to lead to the
  // same question.
  window->close();
  EXPECT_EQ(asked(), "Save project settings and file(s) ?");
  EXPECT_EQ(files().project(), nullptr);
  EXPECT_NE(listed(sample, "Zone").find("lobby"), std::string::npos) << "Yes saves";
}

}  // namespace
