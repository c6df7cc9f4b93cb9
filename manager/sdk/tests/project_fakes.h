// Fakes of the project tests: a manager over a registry the test fills, file handlers and items that journal
// what the file manager asks of them, a project-data handler, and a recorder of the file manager's signals
// with the busy count and the history's suspension at each.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <sys/resource.h>

#include <csignal>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <vector>

#include "file_manager_impl.h"
#include "history_manager_impl.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/help_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jemanager/project_data_handler.h"
#include "jemanager/scripted_prompter.h"
#include "plugin_manager_impl.h"

namespace ProjectTest {

using JEditor::FileHandler;
using JEditor::FileItem;
using JEditor::PropertyBag;
using Utils::Ref;

// The list is a function-local static in an inline function, so the fakes of each source file that
// includes this header append to one and the same list. It outlives a test, so lines of an earlier
// step or test stay in it until a test clears it just before the calls it wants to compare.
inline QStringList& journal() {
  static QStringList lines;
  return lines;
}

class FakeManager : public JEditor::Manager {
 public:
  FakeManager() : plugins_(new JEditor::PluginManagerImpl), history_(new JEditor::HistoryManagerImpl(10, 5)) {}
  // A count rather than a flag, so busy stretches can nest: after two begins and one end busy()
  // still gives 1, and the recorder goes on marking signals as busy.
  void beginBusy() override { ++busy_; }
  void endBusy() override { --busy_; }
  int busy() override { return busy_; }
  Ref<JEditor::PluginManager> pluginManager() override { return Ref<JEditor::PluginManager>(plugins_); }
  // The managers answered with {} are empty references, so a test over this fake can drive only
  // those paths that do without them or check for them first.
  Ref<JEditor::UIManager> uiManager() override { return {}; }
  Ref<JEditor::HelpManager> helpManager() override { return {}; }
  Ref<JEditor::HistoryManager> historyManager() override { return history_; }
  Ref<JEditor::FileManager> fileManager() override { return files; }
  Ref<JEditor::LogManager> logManager() override { return {}; }
  Ref<JEditor::PrefsManager> prefsManager() override { return {}; }
  Ref<JEditor::PrintManager> printManager() override { return {}; }
  void statusMessage(const QString&, int) override {}
  JEditor::OsEventMunger* setScreenEventMunger(JEditor::ScreenEventMunger*) override { return nullptr; }
  bool devMode() override { return false; }
  void hideSplash() override {}

  JEditor::PluginManagerImpl& plugins() { return *plugins_; }

  // The file manager the main window finds; none unless a test sets it.
  Ref<JEditor::FileManager> files;

 private:
  Ref<JEditor::PluginManagerImpl> plugins_;
  Ref<JEditor::HistoryManager> history_;
  int busy_ = 0;
};

class FakeItem : public FileItem {
 public:
  // An item made without data gets an empty bag of its own, so projectData() never starts out
  // null, even for a file added rather than loaded from a project.
  FakeItem(FileHandler* handler, const QString& fileName, const Ref<PropertyBag>& data, bool readOnly)
      : handler_(handler), fileName_(fileName), data_(data ? data : PropertyBag::create()), readOnly_(readOnly) {}
  QString handlerName() override { return handler_->name(); }
  QString sortText() override { return fileName_; }
  QString displayName() override { return fileName_; }
  QString fileName() override { return fileName_; }
  bool shouldSave() override { return changed; }
  Ref<PropertyBag> projectData() override { return data_; }
  bool readOnly() override { return readOnly_; }
  void addMenuItems(QMenu*) override {}
  FileHandler* handler() override { return handler_; }
  bool canRemove() override { return true; }
  bool canSaveAs() override { return true; }
  void markChanged() override { changed = true; }
  void showProperties() override {}
  void returnPressed() override {}
  void doubleClicked() override {}
  // Save returns nothing, so its failure shows only in the item staying changed: with failSave
  // set, shouldSave() is still true afterwards. The journal line and the progress of 50 come in
  // both cases, before the flag is touched.
  void save() override {
    journal().append(QStringLiteral("save ") + fileName_);
    emit updateProgress(50);
    if (!failSave) changed = false;
  }
  void close() override {}
  void saveAs(const QString&) override {}

  bool changed = false;
  bool failSave = false;

 private:
  // A plain pointer back to the handler, which holds its items through counted references. The
  // handler has to outlive whatever reference to an item is kept elsewhere, as handlerName() calls
  // into it.
  FileHandler* handler_;
  QString fileName_;
  Ref<PropertyBag> data_;
  bool readOnly_;
};

// A handler of one extension; it may depend on others and may order its own files backwards by name.
class FakeHandler : public FileHandler {
 public:
  FakeHandler(const char* name, const char* extension, QStringList dependencies = {}, bool backwards = false)
      : name_(QString::fromUtf8(name)),
        extension_(QString::fromUtf8(extension)),
        dependencies_(std::move(dependencies)),
        backwards_(backwards) {}
  QString name() override { return name_; }
  QString description() override { return name_; }
  unsigned int extensionCount() override { return 1; }
  QString extension(unsigned int) override { return extension_; }
  // Journals the name just as it was passed, while loadItem journals it without its folder;
  // expected journal lines have to follow that difference. The progress of 30 is emitted by the
  // handler itself, before the item exists.
  FileItem::REF addReadOnlyFile(const QString& fileName) override {
    journal().append(QStringLiteral("add ") + fileName);
    emit updateProgress(30);
    return add(fileName, Ref<PropertyBag>(), true);
  }
  FileItem::REF loadItem(const QString& fileName, const Ref<PropertyBag>& data) override {
    journal().append(QStringLiteral("load ") + QFileInfo(fileName).fileName());
    emit updateProgress(40);
    return add(fileName, data, false);
  }
  // Drops only the handler's own references; an item that someone else still refers to lives on,
  // though it is no longer counted here.
  void closeAll() override {
    journal().append(QStringLiteral("closeAll ") + name_);
    items.clear();
  }
  void removeItem(const FileItem::REF&) override {}
  unsigned int itemCount() override { return static_cast<unsigned int>(items.size()); }
  // The index is not checked, so it must be below itemCount().
  FileItem::REF item(unsigned int i) override { return FileItem::REF(items[i].get()); }
  void reserved(void*) override {}
  bool canCreate() override { return false; }
  FileItem::REF addFile(const QString&) override { return {}; }
  bool isOrdered() override { return false; }
  void moveUp(const FileItem::REF&) override {}
  void moveDown(const FileItem::REF&) override {}
  // For "a.map" and "b.map" strcmp is negative and its negation positive, which puts b.map first.
  // A handler that isn't backwards answers 0 and so claims no order between its files.
  int compareFiles(const char* nameA, PropertyBag*, const char* nameB, PropertyBag*) override {
    return backwards_ ? -strcmp(nameA, nameB) : 0;
  }
  unsigned int dependencyCount() override { return static_cast<unsigned int>(dependencies_.size()); }
  QString dependency(unsigned int i) override { return dependencies_[static_cast<int>(i)]; }

  std::vector<Ref<FakeItem>> items;

 private:
  // The vector's reference is made first and keeps the item alive; the caller gets a second one to
  // the same item. New items go to the end, so the index in items is the order of arrival.
  FileItem::REF add(const QString& fileName, const Ref<PropertyBag>& data, bool readOnly) {
    items.push_back(Ref<FakeItem>(new FakeItem(this, fileName, data, readOnly)));
    return FileItem::REF(items.back().get());
  }

  QString name_;
  QString extension_;
  QStringList dependencies_;
  bool backwards_;
};

class FakeDataHandler : public JEditor::ProjectDataHandler {
 public:
  QString name() override { return QStringLiteral("vesk/test/data"); }
  // A bag filled by write() comes back here as the line "read data stored", which is how a test
  // can tell that the data survived a save and an open.
  void read(const Ref<PropertyBag>& data) override {
    QString value;
    data->getString("k", value);
    journal().append(QStringLiteral("read data ") + value);
  }
  Ref<PropertyBag> write() override {
    Ref<PropertyBag> bag = PropertyBag::create();
    bag->setString("k", "stored");
    return bag;
  }
  void clear() override { journal().append(QStringLiteral("clear data")); }
};

// Each signal as "name" with " busy" while the busy count is up and " suspended" while the history is.
class SignalRecorder {
 public:
  // The connections end with the file manager, not with the recorder, and their lambdas point at
  // the recorder. It must therefore stay alive for as long as the file manager can still emit.
  SignalRecorder(JEditor::FileManager& files, FakeManager& manager) : manager_(manager) {
    using FM = JEditor::FileManager;
    watch(files, &FM::openStarted, "openStarted");
    watch(files, &FM::openCompleted, "openCompleted");
    watch(files, &FM::closePreCheckSave, "closePreCheckSave");
    watch(files, &FM::closeStarted, "closeStarted");
    watch(files, &FM::closeClearData, "closeClearData");
    watch(files, &FM::closePreSave, "closePreSave");
    watch(files, &FM::closePostSave, "closePostSave");
    watch(files, &FM::closeCompleted, "closeCompleted");
    watch(files, &FM::saveStarted, "saveStarted");
    watch(files, &FM::savePostSaveProject, "savePostSaveProject");
    watch(files, &FM::saveUnplugData, "saveUnplugData");
    watch(files, &FM::saveReplugData, "saveReplugData");
    watch(files, &FM::saveCompleted, "saveCompleted");
    watch(files, &FM::projectChanged, "projectChanged");
    watch(files, &FM::filesAdded, "filesAdded");
  }
  // Hands out the lines so far and empties the list, so each step of a test is compared on its
  // own, for instance as "openStarted busy, openCompleted".
  QString take() {
    const QString all = lines_.join(QStringLiteral(", "));
    lines_.clear();
    return all;
  }

 private:
  template <typename Signal>
  void watch(JEditor::FileManager& files, Signal signal, const char* name) {
    // The lambda takes no arguments, which Qt allows for a signal of whatever signature, so one
    // template serves signals with and without parameters. The busy count and the suspension are
    // read while the signal is being delivered, not later.
    QObject::connect(&files, signal, &files, [this, name] {
      QString line = QString::fromUtf8(name);
      if (manager_.busy()) line += QStringLiteral(" busy");
      if (manager_.historyManager()->suspended()) line += QStringLiteral(" suspended");
      lines_.append(line);
    });
  }

  FakeManager& manager_;
  QStringList lines_;
};

// The application of one test, made before and gone after everything else of the test's fixture.
// While it lives no file of the process may grow beyond a few bytes: writes fail as on a full disk.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. Ignoring it
    // before the limit drops turns such a write into an ordinary error instead.
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved_;
    // Only the soft limit is lowered, since a process without privileges may raise that again up
    // to the hard one. A file can take 16 bytes: of a first write of 20 bytes 16 get through, and
    // the next write fails.
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FullDisk() {
    // The limit goes back up before the signal's old handling returns; the other way round, a
    // write in between could end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_;
  void (*previous_)(int);
};

inline std::unique_ptr<QApplication> makeApplication() {
  // QApplication keeps a reference to argc and the pointer argv, so both must live as long as it
  // does; statics do, and they serve the application of each later test as well.
  static int argc = 1;
  static char name[] = "jemanager_tests";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

// Replaces what the file held. The assertion needs a void function and leaves only this helper
// when the file can't be opened; the test itself runs on with the failure recorded.
inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The base J file that a project's open asks for, made in the test's folder.
inline void useBaseJ(const QTemporaryDir& folder) {
  writeFile(folder.filePath(QStringLiteral("base.j")), "base");
  JEditor::BaseJPref::instance().setBaseJPath(folder.filePath(QStringLiteral("base.j")));
}

// A file that can't be opened reads as empty, just like an empty one, so a comparison with
// non-empty content also fails when the file is missing.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ProjectTest
