// What the scene-data tool does with engine objects: the helpers of their tree rows, their properties
// dialogs, the undo records of property edits and creations, creating objects through their builders,
// proposing names, the object-creation settings, finding the database of an object, and showing an
// object's row in the tree. After a project has opened it restores the camera kept with the project, and
// asks for one when none is active although the databases hold a zone or a camera.
#pragma once

#include <QtCore/QObject>

#include "create/name_suggester.h"
#include "jejwidgets/j_object_item.h"
#include "jemanager/file_handler.h"
#include "jejwidgets/j_object_props_history.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/zone.h"
#include "props/props_dialogs.h"

class QWidget;

namespace JEditor {

class JData;
class JObjectItemBuilder;

class JDataObjects : public QObject {
  Q_OBJECT

 public:
  // The tool's slots take what the dialogs and records announce; `tool` outlives this.
  explicit JDataObjects(JData& tool);
  ~JDataObjects() override;

  // Connects to the file manager's project signals.
  void connectToProject();

  Utils::Ref<JObjectHelper> createHelper(const J::Concept& concept);
  Utils::Ref<JObjectHelper> createConceptHelper(const J::Object& object);

  // The builder's dialog for the object, read-only also when the object's file is.
  QWidget* showProperties(JObjectItemBuilder* builder, const J::Object& object, QWidget* parent, bool readOnly,
                          bool modal);
  void forgetDialog(const J::Object& object);

  Utils::Ref<JObjectPropsHistory> trackPropertyChanges(const J::Object& object);

  // Through the builder's creation: a copy of `source` when it is valid, else a new object under `parent`.
  J::Object createObject(JObjectItemBuilder* builder, const J::Object& source, const J::Object& parent,
                         QWidget* parentWidget, bool modal);
  void objectCreated(const J::Object& object, bool undo);

  QString suggestName(unsigned int classType);
  float defaultCreateDistance();
  bool isInternal(const J::Object& object);
  J::Group creationRoot(const J::Zone& zone);

  void locateGroup(const J::Group& group);
  void locateInstance(const J::Instance& instance);

  // The rows below the tree's root follow a change of an object's children.
  void reloadTree();

 private slots:
  void onCloseClearData();
  void onProjectOpened();
  // A file about to close closes the dialogs of its objects while their handles still answer.
  void onFileOpStarted(FileOperation operation, FileItem* item);

 private:
  void locate(const std::vector<J::Object>& chain);

  JData& tool_;
  PropsDialogs dialogs_;
  NameSuggester names_;
};

}  // namespace JEditor
