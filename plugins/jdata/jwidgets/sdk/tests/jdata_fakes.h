// Fakes of the scene-data interfaces for the tests of the libraries that use them and their benchmarks: a
// scene-data tool that tracks property changes by the object's name and records what it was asked to show,
// create, suggest and locate, a file handler over items the test makes, and object-item builders with and
// without each optional interface. The test registers them with its fake manager.
#pragma once

#include <QtCore/QStringList>

#include <functional>
#include <vector>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/tool.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/object.h"

namespace JDataTest {

inline QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

class FakeToolInfo : public JEditor::ToolInfo {
 public:
  explicit FakeToolInfo(const char* id) : id_(QString::fromUtf8(id)) {}
  QString id() override { return id_; }
  unsigned int version() override { return 1000000; }
  QString comment() override { return {}; }
  QString company() override { return {}; }
  QString copyright() override { return {}; }

 private:
  QString id_;
};

// Its property snapshot is the object's name: finish reports a change when the name differs from the one
// read when the record was made.
class FakePropsRecord : public JEditor::JObjectPropsHistory {
 public:
  FakePropsRecord(const J::Object& object, int& finishes)
      : object_(object), before_(nameOf(object)), finishes_(finishes) {}
  bool finish() override {
    ++finishes_;
    after_ = nameOf(object_);
    return after_ != before_;
  }
  QString undoText() override { return QStringLiteral("Undo Rename"); }
  QString redoText() override { return QStringLiteral("Redo Rename"); }
  void undo() override { object_.rename(before_.toUtf8().constData()); }
  void redo() override { object_.rename(after_.toUtf8().constData()); }

 private:
  J::Object object_;
  QString before_;
  QString after_;
  int& finishes_;
};

// What the tool was asked to show or create: the class, the object (the context of a creation), the parent
// dialog and the modal flag.
struct ToolCall {
  unsigned int classType;
  J::Object object;
  QWidget* parent;
  bool modal;
};

// The scene-data tool "vesk/core/jdata": it tracks the changes of valid, stored objects and counts the records
// it made and the ones finished; it records the properties shown, the creations asked for (each made by
// `creator` and announced), the classes it suggested a name for and the objects it located; the rest answers
// plainly.
class FakeJData : public JEditor::JData {
 public:
  JEditor::ToolInfo* info() override { return &info_; }
  void initialise(int) override {}

  QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool modal) override {
    shown.push_back({classType, object, parent, modal});
    return nullptr;
  }
  QWidget* showProperties(const QString&, const J::Object&, QWidget*, bool) override { return nullptr; }
  Utils::Ref<JEditor::JObjectPropsHistory> trackPropertyChanges(const J::Object& object) override {
    if (!object.valid() || !object.isPersistent()) return {};
    ++tracked;
    return Utils::Ref<JEditor::JObjectPropsHistory>(new FakePropsRecord(object, finished));
  }
  J::Object createObject(unsigned int classType, const J::Object& context, QWidget* parent, bool modal) override {
    created.push_back({classType, context, parent, modal});
    const J::Object made = creator ? creator() : J::Object();
    if (made.valid()) objectCreated(made);
    return made;
  }
  J::Object createObject(const QString&, const J::Object&, const J::Object&, QWidget*, bool) override { return {}; }
  void objectCreated(const J::Object& object, bool = true) override { emit objectLifetime(object, true); }
  J::Database database(const J::Object& object) override { return object.database(); }
  QString suggestName(unsigned int classType) override {
    suggestedFor.push_back(classType);
    return suggestion;
  }
  float defaultCreateDistance() override { return createDistance; }
  bool isInternal(const J::Object& object) override { return object.valid() && nameOf(object).startsWith("__"); }
  J::Group creationRoot(const J::Zone&) override { return {}; }
  void setBackgroundOverride(bool on) override { override_ = on; }
  bool backgroundOverride() override { return override_; }
  void setBackgroundColour(unsigned int colour) override { colour_ = colour; }
  unsigned int backgroundColour() override { return colour_; }
  void onObjectChanged(const J::Object& object) override { emit objectChanged(object); }
  void locateGroup(const J::Group& group) override { located.append(QStringLiteral("group ") + nameOf(group)); }
  void locateInstance(const J::Instance& instance) override {
    located.append(QStringLiteral("instance ") + nameOf(instance));
  }

  int tracked = 0;
  int finished = 0;
  std::vector<ToolCall> shown;
  std::vector<ToolCall> created;
  std::function<J::Object()> creator;
  std::vector<unsigned int> suggestedFor;
  QString suggestion = QStringLiteral("Suggested");
  float createDistance = 12.5f;
  // A line a locate: "group <name>" or "instance <name>".
  QStringList located;

 private:
  FakeToolInfo info_{JEditor::JData::kToolKey};
  bool override_ = false;
  unsigned int colour_ = 0xff000000u;
};

// The visualiser manager "vesk/core/visualiser"; setScale announces a new scale.
class FakeVisManager : public JEditor::VisManager {
 public:
  JEditor::ToolInfo* info() override { return &info_; }
  void initialise(int) override {}
  float sceneScale() override { return scale_; }
  void setScale(float scale) {
    scale_ = scale;
    emit changedScale(scale);
  }

 private:
  FakeToolInfo info_{JEditor::VisManager::kToolKey};
  float scale_ = 1.0f;
};

// A file of the handler: its display name is the last part of its path.
class FakeJFileItem : public JEditor::JFileItem {
 public:
  FakeJFileItem(JEditor::FileHandler* handler, const QString& fileName, const J::Database& database, Kind kind,
                bool readOnly)
      : handler_(handler), fileName_(fileName), database_(database), kind_(kind), readOnly_(readOnly) {}

  QString handlerName() override { return handler_->name(); }
  QString sortText() override { return displayName(); }
  QString displayName() override { return fileName_.section(QLatin1Char('/'), -1); }
  QString fileName() override { return fileName_; }
  bool shouldSave() override { return false; }
  Utils::Ref<JEditor::PropertyBag> projectData() override { return JEditor::PropertyBag::create(); }
  bool readOnly() override { return readOnly_; }
  void addMenuItems(QMenu*) override {}
  JEditor::FileHandler* handler() override { return handler_; }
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
  JEditor::FileHandler* handler_;
  QString fileName_;
  J::Database database_;
  Kind kind_;
  bool readOnly_;
};

// The scene-data file handler over the items the test adds, in that order; closeAll drops them.
class FakeJFileHandler : public JEditor::JFileHandler {
 public:
  QString name() override { return QString::fromUtf8(kHandlerName); }

  Utils::Ref<FakeJFileItem> addItem(const QString& fileName, const J::Database& database,
                                    JEditor::JFileItem::Kind kind, bool readOnly) {
    Utils::Ref<FakeJFileItem> item(new FakeJFileItem(this, fileName, database, kind, readOnly));
    items_.push_back(item);
    return item;
  }

  Utils::Vector<Utils::Ref<JEditor::JFileItem>> writableFiles() override {
    Utils::Vector<Utils::Ref<JEditor::JFileItem>> writable;
    for (const auto& item : items_) {
      if (!item->readOnly()) writable.add(Utils::Ref<JEditor::JFileItem>(item.get()));
    }
    return writable;
  }
  Utils::Ref<JEditor::JFileItem> itemForDatabase(const J::Database& database) override {
    for (const auto& item : items_) {
      if (item->database() == database) return Utils::Ref<JEditor::JFileItem>(item.get());
    }
    return {};
  }

  QString description() override { return QStringLiteral("J Database"); }
  unsigned int extensionCount() override { return 2; }
  QString extension(unsigned int i) override { return i == 0 ? QStringLiteral("j") : QStringLiteral("jml"); }
  JEditor::FileItem::REF addReadOnlyFile(const QString&) override { return {}; }
  JEditor::FileItem::REF loadItem(const QString&, const Utils::Ref<JEditor::PropertyBag>&) override { return {}; }
  void closeAll() override { items_.clear(); }
  void removeItem(const JEditor::FileItem::REF&) override {}
  unsigned int itemCount() override { return static_cast<unsigned int>(items_.size()); }
  JEditor::FileItem::REF item(unsigned int i) override { return JEditor::FileItem::REF(items_[i].get()); }
  void reserved(void*) override {}
  bool canCreate() override { return true; }
  JEditor::FileItem::REF addFile(const QString&) override { return {}; }
  bool isOrdered() override { return false; }
  void moveUp(const JEditor::FileItem::REF&) override {}
  void moveDown(const JEditor::FileItem::REF&) override {}
  int compareFiles(const char*, JEditor::PropertyBag*, const char*, JEditor::PropertyBag*) override { return 0; }
  unsigned int dependencyCount() override { return 0; }
  QString dependency(unsigned int) override { return {}; }

 private:
  std::vector<Utils::Ref<FakeJFileItem>> items_;
};

// An object-item builder of the class, with none of the optional interfaces.
class PlainBuilder : public JEditor::JObjectItemBuilder {
 public:
  PlainBuilder(const QString& className, const QString& label, unsigned int classType)
      : className_(className), label_(label), classType_(classType) {}
  QString name() override { return className_; }
  QString label() override { return label_; }
  unsigned int classType() override { return classType_; }

 private:
  QString className_;
  QString label_;
  unsigned int classType_;
};

class CreatingBuilder : public PlainBuilder, public JEditor::JOIBCreateObject {
 public:
  using PlainBuilder::PlainBuilder;
};

class PropertiesBuilder : public PlainBuilder, public JEditor::JOIBProperties {
 public:
  using PlainBuilder::PlainBuilder;
};

// A builder whose class creates objects and has a properties dialog.
class FullBuilder : public PlainBuilder,
                    public JEditor::JOIBCreateObject,
                    public JEditor::JOIBProperties {
 public:
  using PlainBuilder::PlainBuilder;
};

// Its script is the lines given, whatever the object.
class ScriptBuilder : public PlainBuilder, public JEditor::JOIBMaxScript {
 public:
  ScriptBuilder(const QString& className, const QStringList& lines)
      : PlainBuilder(className, className, 0), lines_(lines) {}
  QStringList maxScript(const J::Object&) override { return lines_; }

 private:
  QStringList lines_;
};

}  // namespace JDataTest
