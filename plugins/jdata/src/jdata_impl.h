// The scene-data tool: the editor's keeper of the engine objects of the open scene-data files. It announces
// each file that finished opening, and once a project has opened with a writable file that lacks the classes
// of a scene (zones, cameras, lights) it runs the new-scene wizard of the scene tools.
#pragma once

#include <memory>

#include "jejwidgets/jdata.h"

namespace JEditor {

class JDataObjects;
class JFileHandler;

class JDataImpl : public JData {
  Q_OBJECT

 public:
  // Runs the new-scene wizard; the scene tools install theirs.
  using SceneWizard = void (*)();

  static Utils::Ref<Tool> create(ToolInfo& info);
  // The wizard to run, or null for none; returns the one it replaces.
  SceneWizard setSceneWizard(SceneWizard wizard);
  // Whether the handler holds a file that is not read-only while a class of a scene has no concept.
  static bool needsNewScene(JFileHandler* files);

  explicit JDataImpl(ToolInfo& info);
  ~JDataImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

  Utils::Ref<JObjectHelper> createHelper(const J::Concept& concept) override;
  Utils::Ref<JObjectHelper> createConceptHelper(const J::Object& object) override;
  QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool modal) override;
  QWidget* showProperties(const QString& className, const J::Object& object, QWidget* parent,
                          bool modal) override;
  QWidget* showProperties(const J::Object& object, QWidget* parent = nullptr, bool modal = false) override;
  QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool readOnly,
                          bool modal) override;
  Utils::Ref<JObjectPropsHistory> trackPropertyChanges(const J::Object& object) override;
  J::Object createObject(unsigned int classType, const J::Object& context, QWidget* parent, bool modal) override;
  J::Object createObject(const QString& className, const J::Object& reference, const J::Object& templateObject,
                         QWidget* parent, bool modal) override;
  using JData::createObject;
  void objectCreated(const J::Object& object, bool undo = true) override;
  J::Database database(const J::Object& object) override;
  QString suggestName(unsigned int classType) override;
  using JData::suggestName;
  float defaultCreateDistance() override;
  bool isInternal(const J::Object& object) override;
  J::Group creationRoot(const J::Zone& zone) override;
  using JData::creationRoot;
  void setBackgroundOverride(bool on) override;
  bool backgroundOverride() override;
  void setBackgroundColour(unsigned int colour) override;
  unsigned int backgroundColour() override;
  void onObjectChanged(const J::Object& object) override;
  // By the file items of the object's database.
  void markChanged(const J::Object& object) override;
  bool isReadOnly(const J::Object& object) override;
  void locateGroup(const J::Group& group) override;
  void locateInstance(const J::Instance& instance) override;

 public slots:
  // A project finished opening.
  void onFileOpenCompleted(const QString& projectFileName);
  void onChildrenChanged(const J::Object& object) override;
  // A non-modal properties dialog closed: it is forgotten.
  void propsDlgClosed(const J::Object& object);

 private:
  ToolInfo& info_;
  std::unique_ptr<JDataObjects> objects_;
  SceneWizard sceneWizard_ = nullptr;
  bool backgroundOverride_ = false;
  unsigned int backgroundColour_ = 0xff000000u;
};

}  // namespace JEditor
