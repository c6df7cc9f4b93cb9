// What the scene-data plug-in's tests share: the editor started once a process over the plug-in's folder, with
// a scripted prompter, a folder of the test's own that is also the temporary folder, a base database file
// made by the data shell, and the errors and warnings logged meanwhile; files written, read and compared; the
// sample scene imported into a database by the data shell.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/jdata.h"
#include "jemanager/file_manager.h"
#include "jemanager/scripted_prompter.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/log_capture.h"
#include "jkit_testing/program_location.h"
#include "jkit_testing/temporary_folder.h"

// Texts in the tests' failure messages.
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) { *out << texts.join(", ").toStdString(); }

namespace JDataTest {

// Runs the data shell in the folder; its exit status and what it printed.
JkitTesting::CommandOutcome runJds(const std::string& folder, const std::string& arguments);

QByteArray bytesOf(const QString& fileName);
void writeBytes(const QString& fileName, const QByteArray& bytes);
QDateTime modifiedAt(const QString& fileName);

class Editor : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The folders the editor loads its plug-ins from: the scene-data plug-in's alone unless a test says more.
  virtual QString pluginsPath() const { return QString(JEPLUGJDATA_FOLDER); }

  JEditor::JFileHandler& handler();
  JEditor::FileManager& files();
  JEditor::JData* tool();
  QString path(const char* name) const { return QString::fromStdString(folder_.file(name)); }
  // The sample scene imported by the data shell into a database of that name in the folder, then the
  // scenes a test adds to it.
  QString sampleDatabase(const char* name = "sample.j");
  // Copies a database the build made ("base.j", "sample.j") into the folder under the name.
  void copyBuiltDatabase(const char* built, const char* name);
  virtual std::vector<std::string> addedScenes() const { return {}; }
  // The files in the editor's own temporary folder.
  QStringList workingFiles() const;
  // Opens the project file through the File menu's Open, the prompter naming it.
  void openProject(const QString& projectFile);
  // A project file listing the files, with the access the handler reads ("read" or "read-modify-create").
  QString writeProject(const char* name, const QStringList& fileNames, const char* access = "read-modify-create");
  // The last question the prompter was asked, as "caption / text".
  QString lastMessage() const;

  JkitTesting::TemporaryFolder folder_{"jeplugjdata"};
  std::unique_ptr<JEditor::ScriptedPrompter> prompter_;
  std::unique_ptr<JkitTesting::LogCapture> log_;
};

}  // namespace JDataTest
