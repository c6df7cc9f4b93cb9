// The scene-data tool: the editor's keeper of the engine objects of the open scene-data files. It announces
// each file that finished opening, and once a project has opened with a writable file that lacks the classes
// of a scene (zones, cameras, lights) it runs the new-scene wizard of the scene tools.
#pragma once

#include <memory>

#include "jejwidgets/jdata.h"

namespace JEditor {

class JDataEdits;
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
  // Marks the object's files changed first: every edit of an object ends here, also those that undo, redo,
  // drags and switches write through snapshots and markers.
  void onObjectChanged(const J::Object& object) override;
  // The edits of objects (jdata_impl_edits.cpp).
  bool deleteObject(const J::Object& object, int reserved = 0, int flags = 0) override;
  bool canDelete(const J::Object& object) override;
  void setVisibility(const J::Object& object, bool visible, unsigned int flags) override;
  bool isHidden(const J::Object& object) override;
  bool isDisabled(const J::Instance& instance) override;
  bool isIntersectable(const J::Instance& instance) override;
  void setDisabled(const J::Instance& instance, bool on) override;
  void setIntersectable(const J::Instance& instance, bool on) override;
  bool isLoadThrough(const J::PortalInstance& portal) override;
  void setLoadThrough(const J::PortalInstance& portal, bool on) override;
  void setInstancesFlag(const J::Geom& geom, int flag, bool on) override;
  void resetInstanceBoxes(const J::Geom& geom) override;
  void findGeomInstances(Utils::Vector<J::Object>& instances, const J::Geom& geom, const J::Object& group,
                         bool recursive) override;
  J::Environment environment(const J::Zone& zone) override;
  unsigned int setEnvironment(const J::Zone& zone, const J::Environment& environment) override;
  J::Instance getOrCreateInstance(const Utils::Vector<J::Object>& instances, const Utils::Vector<J::Object>& geoms,
                                  const J::Object& preset) override;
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
  std::unique_ptr<JDataEdits> edits_;
  SceneWizard sceneWizard_ = nullptr;
};

}  // namespace JEditor
