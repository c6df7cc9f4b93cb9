/*
 * Runs the editor inside the test process over a temporary folder and supplies the files it opens
 * there. SetUp prepares the folder, the plug-in path and the prompter before the manager starts,
 * so the helpers that reach the handler, the file manager or the tool work only between SetUp and
 * TearDown. Databases are copies of built files, extended with scenes by the data shell in a child
 * process. Projects are written to disk and opened through the editor's own slot, with the
 * prompter answering for the user and keeping the questions it was asked.
 */
#include "jdata_test_support.h"

#include <stdlib.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include "jemanager/base_j_pref.h"
#include "jemanager/manager.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"
#include "jkit_testing/program_location.h"
#include "jsys/config.h"

namespace JDataTest {

namespace {

// At file scope because Qt needs argc and argv to outlive the application object.
int argumentCount = 1;
char programName[] = "jeplugjdata_tests";
char* arguments[] = {programName, nullptr};

}  // namespace

// The folder is put in single quotes, so its path must hold none; the arguments reach the shell as
// they are, and callers quote them. Error output is merged into the returned text.
JkitTesting::CommandOutcome runJds(const std::string& folder, const std::string& arguments) {
  return JkitTesting::runCommand("cd '" + folder + "' && '" + JDS_PROGRAM + "' " + arguments + " 2>&1");
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
QByteArray bytesOf(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QDateTime modifiedAt(const QString& fileName) { return QFileInfo(fileName).lastModified(); }

void Editor::SetUp() {
  static bool started = false;
  if (started) GTEST_SKIP() << "the editor starts once a process: run this test on its own";
  started = true;
  ASSERT_FALSE(folder_.path().empty());
  // The editor's working files go into the test's folder: TEMP is the first place it looks.
  setenv("TEMP", folder_.path().c_str(), 1);
  // An ASSERT in a helper returns from that helper only; this wrapper makes SetUp stop as well.
  ASSERT_NO_FATAL_FAILURE(copyBuiltDatabase("base.j", "base.j"));
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", pluginsPath().toUtf8().constData()), 0);
  prompter_ = std::make_unique<JEditor::ScriptedPrompter>();
  JEditor::Manager::initQt(argumentCount, arguments);
  ASSERT_NE(JEditor::Manager::initialise(QString(), nullptr), nullptr);
  JEditor::BaseJPref::instance().setBaseJPath(path("base.j"));
  ASSERT_NE(JEditor::JFileHandler::find(), nullptr) << "the plug-in loaded";
  log_ = std::make_unique<JkitTesting::LogCapture>();
}

void Editor::TearDown() {
  // The prompter goes last, so it still exists while the manager shuts down.
  log_.reset();
  JEditor::Manager::shutdown();
  prompter_.reset();
}

JEditor::JFileHandler& Editor::handler() { return *JEditor::JFileHandler::find(); }

JEditor::FileManager& Editor::files() { return *JEditor::Manager::instance()->fileManager(); }

JEditor::JData* Editor::tool() { return JEditor::JData::find().get(); }

void Editor::copyBuiltDatabase(const char* built, const char* name) {
  const QString source = QString::fromUtf8(JEPLUGJDATA_FOLDER) + QStringLiteral("/test_databases/") + built;
  // QFile::copy refuses to replace an existing file, so an earlier copy is removed first.
  QFile::remove(path(name));
  ASSERT_TRUE(QFile::copy(source, path(name))) << source.toStdString();
}

QString Editor::sampleDatabase(const char* name) {
  EXPECT_NO_FATAL_FAILURE(copyBuiltDatabase("sample.j", name));
  for (const std::string& scene : addedScenes()) {
    const JkitTesting::CommandOutcome added =
        runJds(folder_.path(), std::string("rw ") + name + " -c 'importXML \"" + scene + "\"'");
    EXPECT_EQ(added.status, 0) << added.output;
  }
  return path(name);
}

QStringList Editor::workingFiles() const {
  QStringList found;
  const QDir folder(QString::fromStdString(folder_.path()));
  for (const QString& own : folder.entryList({QStringLiteral("jeditor-*")}, QDir::Dirs)) {
    found += QDir(folder.filePath(own)).entryList(QDir::Files);
  }
  return found;
}

void Editor::openProject(const QString& projectFile) {
  prompter_->answerNames({projectFile});
  // The answer is queued first because the slot asks for the file name. On the same thread the
  // call returns after the slot has run, so the project can be checked at once.
  ASSERT_TRUE(QMetaObject::invokeMethod(&files(), "onOpenActivated"));
  ASSERT_NE(files().project(), nullptr);
}

QString Editor::writeProject(const char* name, const QStringList& fileNames, const char* access) {
  JEditor::ProjectContent content;
  content.name = QStringLiteral("Level");
  for (const QString& file : fileNames) {
    Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString("access", access);
    content.files.push_back({-1, file, bag});
  }
  EXPECT_GT(JEditor::writeProjectContent(path(name), content), 0);
  return path(name);
}

QString Editor::lastMessage() const {
  if (prompter_->questions().empty()) return QString();
  const JEditor::ScriptedPrompter::Question& question = prompter_->questions().back();
  return question.caption + " / " + question.text;
}

}  // namespace JDataTest
