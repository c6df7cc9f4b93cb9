// The builder kinds of files and projects: their type keys, filing in the plug-in manager next to a tool of
// the same name, and the signals that carry a file operation and its item, relayed by name as handlers relay
// their items' signals.
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <vector>

#include "jemanager/file_exporter.h"
#include "jemanager/file_handler.h"
#include "jemanager/project_data_handler.h"
#include "plugin_manager_impl.h"

namespace {

using JEditor::FileHandler;
using JEditor::FileItem;
using JEditor::FileOperation;
using JEditor::PropertyBag;
using Utils::Ref;

// The smallest item that can still send signals: save() only reports progress and close() only
// reports the finished operation. It has no Q_OBJECT of its own, so its signals and its slots
// called by name come from FileItem's meta-object.
class TestItem : public FileItem {
 public:
  explicit TestItem(FileHandler* handler) : handler_(handler) {}
  QString handlerName() override { return handler_->name(); }
  QString sortText() override { return fileName(); }
  QString displayName() override { return fileName(); }
  QString fileName() override { return QStringLiteral("a.t"); }
  bool shouldSave() override { return false; }
  Ref<PropertyBag> projectData() override { return PropertyBag::create(); }
  bool readOnly() override { return true; }
  void addMenuItems(QMenu*) override {}
  FileHandler* handler() override { return handler_; }
  bool canRemove() override { return true; }
  bool canSaveAs() override { return false; }
  void markChanged() override {}
  void showProperties() override {}
  void returnPressed() override {}
  void doubleClicked() override {}
  void save() override { emit updateProgress(100); }
  void close() override { emit fileOpCompleted(JEditor::FileClose, this); }
  void saveAs(const QString&) override {}

 private:
  // Not owned. The handler must outlive its items, so tests declare it before them.
  FileHandler* handler_;
};

// A handler with no files of its own. It shares its name with the data handler and the tool below,
// so that filing by name alone would confuse the three.
class TestHandler : public FileHandler {
 public:
  QString name() override { return QStringLiteral("vesk/core/jdata"); }
  QString description() override { return QStringLiteral("Test"); }
  unsigned int extensionCount() override { return 1; }
  QString extension(unsigned int) override { return QStringLiteral("t"); }
  // The path is ignored: whatever is asked for, the item calls itself "a.t". The reference is the
  // item's only owner.
  FileItem::REF addReadOnlyFile(const QString&) override { return FileItem::REF(new TestItem(this)); }
  FileItem::REF loadItem(const QString&, const Ref<PropertyBag>&) override { return FileItem::REF(); }
  void closeAll() override {}
  void removeItem(const FileItem::REF&) override {}
  unsigned int itemCount() override { return 0; }
  FileItem::REF item(unsigned int) override { return FileItem::REF(); }
  void reserved(void*) override {}
  bool canCreate() override { return false; }
  FileItem::REF addFile(const QString&) override { return FileItem::REF(); }
  bool isOrdered() override { return false; }
  void moveUp(const FileItem::REF&) override {}
  void moveDown(const FileItem::REF&) override {}
  int compareFiles(const char*, PropertyBag*, const char*, PropertyBag*) override { return 0; }
  unsigned int dependencyCount() override { return 0; }
  QString dependency(unsigned int) override { return QString(); }
};

class TestExporter : public JEditor::FileExporter {
 public:
  QString name() override { return QStringLiteral("vesk/test/exporter"); }
  QString title() override { return QStringLiteral("Test"); }
  // Both signals go out before the call returns, so a directly connected listener has heard them
  // by then.
  void doExport() override {
    emit exportStarted();
    emit exportCompleted();
  }
};

class TestImporter : public JEditor::FileImporter {
 public:
  QString name() override { return QStringLiteral("vesk/test/importer"); }
  QString title() override { return QStringLiteral("Test"); }
  void doImport() override {
    emit importStarted();
    emit importCompleted();
  }
};

// Keeps the block it was given so that the test can see the same one come back.
class TestDataHandler : public JEditor::ProjectDataHandler {
 public:
  QString name() override { return QStringLiteral("vesk/core/jdata"); }
  void read(const Ref<PropertyBag>& data) override { data_ = data; }
  // Falls back to an empty bag when nothing was read or after clear(), so the caller never gets a
  // null reference.
  Ref<PropertyBag> write() override { return data_ ? data_ : PropertyBag::create(); }
  void clear() override { data_ = Ref<PropertyBag>(); }

 private:
  Ref<PropertyBag> data_;
};

// A builder of a wholly different type, there only to occupy the shared name.
class ToolOfTheSameName : public JEditor::ToolBuilder {
 public:
  QString name() override { return QStringLiteral("vesk/core/jdata"); }
  JEditor::ToolInfo* info() override { return nullptr; }
  Ref<JEditor::Tool> create() override { return Ref<JEditor::Tool>(); }
};

// Records what reaches its slots.
class Listener : public QObject {
  Q_OBJECT

 public:
  // The item is kept as a plain pointer because the test compares only its identity.
  std::vector<std::pair<int, FileItem*>> operations;
  std::vector<unsigned int> progress;
  int calls = 0;

 public slots:
  // The parameter types are spelled with their namespace, unlike in the signal's text signature,
  // so this slot is connected by member pointer, where the spelling does not matter.
  void onFileOp(JEditor::FileOperation op, JEditor::FileItem* item) { operations.emplace_back(op, item); }
  void onProgress(unsigned int percent) { progress.push_back(percent); }
  void onCall() { ++calls; }
};

TEST(FileHandlers, EachKindHasItsTypeKeyAndFilesBesideABuilderOfTheSameName) {
  TestHandler handler;
  TestExporter exporter;
  TestImporter importer;
  TestDataHandler data;
  ToolOfTheSameName tool;
  EXPECT_EQ(handler.type(), QStringLiteral("vesk/core/filehandler"));
  EXPECT_EQ(exporter.type(), QStringLiteral("vesk/core/fileexporter"));
  EXPECT_EQ(importer.type(), QStringLiteral("vesk/core/fileimporter"));
  EXPECT_EQ(data.type(), QStringLiteral("vesk/core/projectdatahandler"));
  // The builder is its own QObject, so signals can be connected through what qObject() returns.
  EXPECT_EQ(handler.qObject(), static_cast<QObject*>(&handler));
  EXPECT_EQ(JEditor::FileOpen, 0);
  EXPECT_EQ(JEditor::FileClose, 1);

  // Made after the builders and so released before them: it is given the addresses of locals.
  Ref<JEditor::PluginManagerImpl> registry(new JEditor::PluginManagerImpl);
  for (JEditor::Builder* builder : std::vector<JEditor::Builder*>{&handler, &exporter, &importer, &data, &tool}) {
    registry->registerBuilder(builder);
  }
  // Three of the five builders answer to "vesk/core/jdata". Each lookup must pick the one whose
  // type key matches as well, whichever was registered first.
  EXPECT_EQ(registry->findBuilder(QStringLiteral("vesk/core/filehandler"), QStringLiteral("vesk/core/jdata")),
            static_cast<JEditor::Builder*>(&handler));
  EXPECT_EQ(registry->findBuilder(QStringLiteral("vesk/core/projectdatahandler"), QStringLiteral("vesk/core/jdata")),
            static_cast<JEditor::Builder*>(&data));
  EXPECT_EQ(registry->findBuilder(QStringLiteral("vesk/core/tool"), QStringLiteral("vesk/core/jdata")),
            static_cast<JEditor::Builder*>(&tool));

  Ref<PropertyBag> block = PropertyBag::create();
  data.read(block);
  // The bag that was read comes back as the same object, not as an equal copy.
  EXPECT_EQ(data.write(), block);
  data.clear();
  EXPECT_TRUE(data.write());
}

TEST(FileHandlers, SignalsCarryTheOperationAndItemThroughARelayByName) {
  TestHandler handler;
  FileItem::REF item = handler.addReadOnlyFile(QStringLiteral("a.t"));
  Listener listener;
  // A signal connected to a signal. With text signatures Qt compares the normalized spelling of
  // the parameters, so both sides must be written exactly as the classes declare them, without the
  // namespace; a mismatch fails only at run time, which the assertion catches.
  ASSERT_TRUE(QObject::connect(item.get(), SIGNAL(fileOpCompleted(FileOperation,FileItem*)), &handler,
                               SIGNAL(fileOpCompleted(FileOperation,FileItem*))));
  ASSERT_TRUE(QObject::connect(&handler, &FileHandler::fileOpCompleted, &listener, &Listener::onFileOp));
  // Qt normalizes "unsigned int" to "uint", which is why the short form matches both the signal
  // and the slot.
  ASSERT_TRUE(QObject::connect(item.get(), SIGNAL(updateProgress(uint)), &listener, SLOT(onProgress(uint))));
  // Called by name, as a menu or a connection would. The path is item, then handler, then
  // listener, and it is finished when the call returns because all live in one thread.
  ASSERT_TRUE(QMetaObject::invokeMethod(item.get(), "close"));
  ASSERT_TRUE(QMetaObject::invokeMethod(item.get(), "save"));
  // Only close() reports an operation. save() sends progress alone, so one entry here also shows
  // that the two signals are not mixed up.
  ASSERT_EQ(listener.operations.size(), 1u);
  EXPECT_EQ(listener.operations[0].first, JEditor::FileClose);
  // The relay passes its arguments on untouched, so the listener sees the item and not the handler
  // that forwarded it.
  EXPECT_EQ(listener.operations[0].second, item.get());
  EXPECT_EQ(listener.progress, std::vector<unsigned int>{100});
  EXPECT_EQ(item->handler(), &handler);

  TestExporter exporter;
  TestImporter importer;
  // All four signals share one counting slot, so two from the exporter and two from the importer
  // must add up to 4.
  for (const char* signal : {SIGNAL(exportStarted()), SIGNAL(exportCompleted())}) {
    ASSERT_TRUE(QObject::connect(&exporter, signal, &listener, SLOT(onCall())));
  }
  for (const char* signal : {SIGNAL(importStarted()), SIGNAL(importCompleted())}) {
    ASSERT_TRUE(QObject::connect(&importer, signal, &listener, SLOT(onCall())));
  }
  ASSERT_TRUE(QMetaObject::invokeMethod(&exporter, "doExport"));
  ASSERT_TRUE(QMetaObject::invokeMethod(&importer, "doImport"));
  EXPECT_EQ(listener.calls, 4);
}

}  // namespace

#include "file_handler_test.moc"
