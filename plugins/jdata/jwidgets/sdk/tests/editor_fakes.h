// Fakes of the editor around the library's widgets: a manager that counts its busy marks over a registry the
// caller fills, the scene-data tool, its file handler with file items the caller describes, and object-item
// builders with and without the optional interfaces. The tests and the benchmark share them.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/database.h"
#include "jserver/group.h"

namespace PrereqTest {

using Utils::Ref;

// A registry held in memory: builders are found by type and name together, tools by key. Builders
// are borrowed and tools are held by reference, so a builder must outlive its use through the
// registry.
class FakePlugins : public JEditor::PluginManager {
 public:
  // A second builder with the same type and name replaces the first.
  void registerBuilder(JEditor::Builder* builder) override { builders_[{builder->type(), builder->name()}] = builder; }
  JEditor::Builder* findBuilder(const QString& type, const QString& name) override {
    auto found = builders_.find({type, name});
    return found == builders_.end() ? nullptr : found->second;
  }
  Utils::Vector<JEditor::Builder*> builders(const QString& type) override {
    Utils::Vector<JEditor::Builder*> ofType;
    for (const auto& entry : builders_) {
      // Walks the map in key order, so the builders of a type come sorted by name and not in the
      // order of registration.
      if (entry.first.first == type) ofType.add(entry.second);
    }
    return ofType;
  }
  Ref<JEditor::Tool> tool(const QString& name) override {
    auto found = tools_.find(name);
    // An unknown key gives an empty Ref and adds nothing to the map, which operator[] would do.
    return found == tools_.end() ? Ref<JEditor::Tool>() : found->second;
  }
  // The map holds a Ref, so the tool lives at least as long as the registry entry.
  void addTool(const char* name, JEditor::Tool* tool) { tools_[QString::fromUtf8(name)] = tool; }

 private:
  std::map<std::pair<QString, QString>, JEditor::Builder*> builders_;
  std::map<QString, Ref<JEditor::Tool>> tools_;
};

// In place while it lives.
class FakeManager : public JEditor::Manager {
 public:
  // The members are initialised in the order of their declaration, so the registry exists before
  // install() makes this manager the current one. install() returns the manager it displaced,
  // which is kept for the destructor.
  FakeManager() : plugins_(new FakePlugins), previous_(Manager::install(this)) {}
  // Puts the displaced manager back. Nested managers must therefore end in the reverse order of
  // their creation, or an outdated one would be installed again.
  ~FakeManager() override { Manager::install(previous_); }
  void beginBusy() override {
    ++busy_;
    // Counts up only, while busy_ also goes down: after two begins and one end, busyMarks is 2 and
    // busy() is 1.
    ++busyMarks;
  }
  void endBusy() override { --busy_; }
  int busy() override { return busy_; }
  // Makes a second counted reference to the same registry, so a caller may hold it for a while.
  Ref<JEditor::PluginManager> pluginManager() override { return Ref<JEditor::PluginManager>(plugins_.get()); }
  // This and the other managers below are absent, and code that asks for one gets an empty Ref.
  Ref<JEditor::UIManager> uiManager() override { return {}; }
  Ref<JEditor::HelpManager> helpManager() override { return {}; }
  Ref<JEditor::HistoryManager> historyManager() override { return {}; }
  Ref<JEditor::FileManager> fileManager() override { return {}; }
  Ref<JEditor::LogManager> logManager() override { return {}; }
  Ref<JEditor::PrefsManager> prefsManager() override { return {}; }
  Ref<JEditor::PrintManager> printManager() override { return {}; }
  void statusMessage(const QString&, int) override {}
  JEditor::OsEventMunger* setScreenEventMunger(JEditor::ScreenEventMunger*) override { return nullptr; }
  bool devMode() override { return false; }
  void hideSplash() override {}

  FakePlugins& plugins() { return *plugins_; }
  // How many busy marks were begun.
  int busyMarks = 0;

 private:
  Ref<FakePlugins> plugins_;
  JEditor::Manager* previous_;
  int busy_ = 0;
};

// What the tool was asked to open or create: the class, the object (the context for a creation), the parent
// dialog and the modal flag.
struct ToolCall {
  unsigned int classType;
  J::Object object;
  // Borrowed and kept for comparison; the widget may be gone by the time a test reads the record.
  QWidget* parent;
  bool modal;
};

// Records what the widgets ask of the scene-data tool and answers from public fields that a test
// sets beforehand. No dialog opens: a creation calls the creator function and an announcement goes
// out through the objectLifetime signal, to which the widgets listen.
class FakeJData : public JEditor::JData {
 public:
  JEditor::ToolInfo* info() override { return nullptr; }
  void initialise(int) override {}
  QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool modal) override {
    // The request is written down and null returned, since there is no dialog to hand back.
    shown.push_back({classType, object, parent, modal});
    return nullptr;
  }
  // The overload that takes a class name is not recorded in shown.
  QWidget* showProperties(const QString&, const J::Object&, QWidget*, bool) override { return nullptr; }
  Ref<JEditor::JObjectPropsHistory> trackPropertyChanges(const J::Object&) override { return {}; }
  // Makes the object with `creator` and announces it, as the tool does.
  J::Object createObject(unsigned int classType, const J::Object& context, QWidget* parent, bool modal) override {
    created.push_back({classType, context, parent, modal});
    // An unset creator gives a null handle, which stands for a creation the user cancelled.
    const J::Object made = creator ? creator() : J::Object();
    // The announcement comes before the return, so listeners have dealt with the new object by the
    // time the caller receives it. A null handle is not announced.
    if (made.valid()) objectCreated(made);
    return made;
  }
  J::Object createObject(const QString&, const J::Object&, const J::Object&, QWidget*, bool) override { return {}; }
  void objectCreated(const J::Object& object) override { emit objectLifetime(object, true); }
  J::Database database(const J::Object& object) override { return object.database(); }
  QString suggestName(unsigned int classType) override {
    // Notes the class asked about, so a test can check that a name was requested and for what.
    suggestedFor.push_back(classType);
    return suggestion;
  }
  float defaultCreateDistance() override { return createDistance; }
  bool isInternal(const J::Object& object) override {
    // Validity comes first, so a null handle counts as not internal and its name is not read.
    // "__hidden" is internal, "zone" is not.
    return object.valid() && QString::fromUtf8(static_cast<const char*>(object.name())).startsWith("__");
  }
  J::Group creationRoot(const J::Zone&) override { return {}; }
  void setBackgroundOverride(bool) override {}
  bool backgroundOverride() override { return false; }
  void setBackgroundColour(unsigned int) override {}
  unsigned int backgroundColour() override { return 0; }
  void onObjectChanged(const J::Object&) override {}

  // Calls in the order they arrived; a test reads them back by index.
  std::vector<ToolCall> shown;
  std::vector<ToolCall> created;
  // Called once for each creation by class type; its result becomes the new object.
  std::function<J::Object()> creator;
  std::vector<unsigned int> suggestedFor;
  QString suggestion = QStringLiteral("Suggested");
  float createDistance = 12.5f;
};

// A file item with fixed answers: name, database, kind and read-only state are set at construction
// and do not change. Saving, closing and the user actions do nothing.
class FakeFileItem : public JEditor::JFileItem {
 public:
  FakeFileItem(const QString& fileName, const J::Database& database, Kind kind, bool readOnly)
      : fileName_(fileName), database_(database), kind_(kind), readOnly_(readOnly) {}
  QString handlerName() override { return QString::fromUtf8(JEditor::JFileHandler::kHandlerName); }
  QString sortText() override { return displayName(); }
  // Takes the part after the last slash: "scenes/door.j" gives "door.j", and a name without a
  // slash is returned whole.
  QString displayName() override { return fileName_.section(QLatin1Char('/'), -1); }
  QString fileName() override { return fileName_; }
  bool shouldSave() override { return false; }
  // Returns a new bag on each call, so what a caller writes into it is not seen by the next.
  Ref<JEditor::PropertyBag> projectData() override { return JEditor::PropertyBag::create(); }
  bool readOnly() override { return readOnly_; }
  void addMenuItems(QMenu*) override {}
  JEditor::FileHandler* handler() override { return nullptr; }
  bool canRemove() override { return true; }
  bool canSaveAs() override { return true; }
  void markChanged() override {}
  void showProperties() override {}
  void returnPressed() override {}
  void doubleClicked() override {}
  void save() override {}
  void close() override {}
  void saveAs(const QString&) override {}
  J::Database database() override { return database_; }
  int kind() override { return kind_; }

 private:
  QString fileName_;
  J::Database database_;
  Kind kind_;
  bool readOnly_;
};

// A file handler over a plain list that the test fills. The look-ups read that list at the time of
// the call, so a change to items shows in the next answer; adding, loading and moving files have
// no effect.
class FakeFileHandler : public JEditor::JFileHandler {
 public:
  QString name() override { return QString::fromUtf8(kHandlerName); }
  QString description() override { return QStringLiteral("J Database"); }
  unsigned int extensionCount() override { return 2; }
  // Index 0 is "j" and any other index gives "jml", in line with the count of 2.
  QString extension(unsigned int i) override { return i == 0 ? QStringLiteral("j") : QStringLiteral("jml"); }
  JEditor::FileItem::REF addReadOnlyFile(const QString&) override { return {}; }
  JEditor::FileItem::REF loadItem(const QString&, const Ref<JEditor::PropertyBag>&) override { return {}; }
  // Drops the handler's references; an item survives if a test still holds it.
  void closeAll() override { items.clear(); }
  void removeItem(const JEditor::FileItem::REF&) override {}
  unsigned int itemCount() override { return static_cast<unsigned int>(items.size()); }
  // The index is not checked, so it must be below itemCount().
  JEditor::FileItem::REF item(unsigned int i) override { return JEditor::FileItem::REF(items[i].get()); }
  void reserved(void*) override {}
  bool canCreate() override { return false; }
  JEditor::FileItem::REF addFile(const QString&) override { return {}; }
  bool isOrdered() override { return false; }
  void moveUp(const JEditor::FileItem::REF&) override {}
  void moveDown(const JEditor::FileItem::REF&) override {}
  int compareFiles(const char*, JEditor::PropertyBag*, const char*, JEditor::PropertyBag*) override { return 0; }
  unsigned int dependencyCount() override { return 0; }
  QString dependency(unsigned int) override { return {}; }
  Utils::Vector<Ref<JEditor::JFileItem>> writableFiles() override {
    Utils::Vector<Ref<JEditor::JFileItem>> writable;
    for (const auto& item : items) {
      // Keeps the order of the list: with a writable scene.j and a read-only parts.j, the result
      // holds scene.j alone.
      if (!item->readOnly()) writable.add(item);
    }
    return writable;
  }
  Ref<JEditor::JFileItem> itemForDatabase(const J::Database& database) override {
    for (const auto& item : items) {
      // The first match wins if two items share a database; without a match the result is an empty
      // Ref.
      if (item->database() == database) return item;
    }
    return {};
  }

  // Public, so that tests can add items directly; the position here is the index for item().
  std::vector<Ref<JEditor::JFileItem>> items;
};

// A builder with a name, label and class type but none of the optional interfaces, as for a class
// that can neither be created nor edited through a dialog.
class FakeBuilder : public JEditor::JObjectItemBuilder {
 public:
  FakeBuilder(const char* className, const char* label, unsigned int classType)
      : name_(QString::fromUtf8(className)), label_(QString::fromUtf8(label)), classType_(classType) {}
  // Part of the key in FakePlugins, so two builders of one type with the same class name cannot be
  // registered side by side.
  QString name() override { return name_; }
  QString label() override { return label_; }
  unsigned int classType() override { return classType_; }

 private:
  QString name_;
  QString label_;
  unsigned int classType_;
};

// A builder whose class creates objects and has a properties dialog.
class FullBuilder : public FakeBuilder, public JEditor::JOIBCreateObject, public JEditor::JOIBProperties {
 public:
  using FakeBuilder::FakeBuilder;
};

}  // namespace PrereqTest
