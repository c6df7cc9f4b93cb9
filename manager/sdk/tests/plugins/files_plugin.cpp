// libJEPlugTestFiles: a file handler of ".tst" files whose items, listed with "dirty" in their bag, have changes
// that saving writes into the file ("saved"); each file loaded is logged as a warning. A file whose name begins
// with "sigterm" writes a working copy into the file manager's temporary folder and sends the process SIGTERM
// as it loads, as a user's kill arriving while the editor runs.
#include <signal.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <vector>

#include "jemanager/file_handler.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jutils/log.h"

namespace {

// Loading the library constructs the global handler, which registers itself with the manager. From
// then on loadItem makes one item for each file, keeps a reference in the handler's list and
// returns that same item. An item takes its changed state from "dirty" in its bag, and a complete
// save clears both. markChanged sets the item's own flag and leaves the bag as it is.
class TextItem : public JEditor::FileItem {
 public:
  TextItem(JEditor::FileHandler* handler, const QString& fileName, const Utils::Ref<JEditor::PropertyBag>& data)
      : handler_(handler), fileName_(fileName), data_(data ? data : JEditor::PropertyBag::create()) {
    // The member initialisers have run by now, so changed_ is false when getBool is handed it to
    // fill in.
    data_->getBool("dirty", changed_);
  }
  QString handlerName() override { return handler_->name(); }
  QString sortText() override { return fileName_; }
  QString displayName() override { return fileName_; }
  QString fileName() override { return fileName_; }
  bool shouldSave() override { return changed_; }
  Utils::Ref<JEditor::PropertyBag> projectData() override { return data_; }
  bool readOnly() override { return false; }
  void addMenuItems(QMenu*) override {}
  JEditor::FileHandler* handler() override { return handler_; }
  bool canRemove() override { return true; }
  bool canSaveAs() override { return false; }
  void markChanged() override { changed_ = true; }
  void showProperties() override {}
  void returnPressed() override {}
  void doubleClicked() override {}
  void save() override {
    QFile file(fileName_);
    // Opening for writing empties the file. If the open, the five bytes or the flush fails, the
    // item keeps its changed state and shouldSave() still answers true.
    if (!file.open(QIODevice::WriteOnly) || file.write("saved") != 5 || !file.flush()) return;
    data_->setBool("dirty", false);
    changed_ = false;
  }
  void close() override {}
  void saveAs(const QString&) override {}

 private:
  JEditor::FileHandler* handler_;
  QString fileName_;
  Utils::Ref<JEditor::PropertyBag> data_;
  bool changed_ = false;
};

class TextHandler : public JEditor::FileHandler {
 public:
  TextHandler() {
    // Without a manager the handler still exists but is not registered anywhere.
    if (JEditor::Manager* manager = JEditor::Manager::instance()) manager->pluginManager()->registerBuilder(this);
  }
  QString name() override { return QStringLiteral("vesk/test/text"); }
  QString description() override { return QStringLiteral("Test text"); }
  unsigned int extensionCount() override { return 1; }
  QString extension(unsigned int) override { return QStringLiteral("tst"); }
  // The null bag makes the item create one of its own, which holds no "dirty" yet.
  JEditor::FileItem::REF addReadOnlyFile(const QString& fileName) override { return loadItem(fileName, {}); }
  JEditor::FileItem::REF loadItem(const QString& fileName, const Utils::Ref<JEditor::PropertyBag>& data) override {
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, "JEPlugTestFiles", -2, __FILE__, __LINE__,
                                "Loading test file '%s'", fileName.toUtf8().constData());
    // The item is in the list before the signal below is raised, so whatever runs on the signal
    // finds the handler already holding it.
    items_.push_back(JEditor::FileItem::REF(new TextItem(this, fileName, data)));
    if (QFileInfo(fileName).fileName().startsWith(QLatin1String("sigterm"))) signalWithAWorkingCopy();
    return items_.back();
  }
  void closeAll() override { items_.clear(); }
  void removeItem(const JEditor::FileItem::REF&) override {}
  unsigned int itemCount() override { return static_cast<unsigned int>(items_.size()); }
  // There is no range check: i must be below itemCount().
  JEditor::FileItem::REF item(unsigned int i) override { return items_[i]; }
  void reserved(void*) override {}
  bool canCreate() override { return false; }
  JEditor::FileItem::REF addFile(const QString&) override { return {}; }
  bool isOrdered() override { return false; }
  void moveUp(const JEditor::FileItem::REF&) override {}
  void moveDown(const JEditor::FileItem::REF&) override {}
  int compareFiles(const char*, JEditor::PropertyBag*, const char*, JEditor::PropertyBag*) override { return 0; }
  unsigned int dependencyCount() override { return 0; }
  QString dependency(unsigned int) override { return QString(); }

 private:
  static void signalWithAWorkingCopy() {
    // Needs a living manager, as instance() is followed without a test; the constructor above can
    // do without one.
    const Utils::Ref<JEditor::FileManager> files = JEditor::Manager::instance()->fileManager();
    QFile copy(files->tempFileName());
    if (copy.open(QIODevice::WriteOnly)) copy.write("copy");
    // Closed before the signal, so the four bytes have left Qt's buffer even if the process ends
    // at the next line.
    copy.close();
    // raise() returns only after a handler installed for the signal has run, so the handler runs
    // in the middle of loadItem.
    raise(SIGTERM);
  }

  std::vector<JEditor::FileItem::REF> items_;
};

TextHandler theHandler;

}  // namespace
