// The scene-data tool: the editor's keeper of the engine objects of the open databases. Other plug-ins and
// the widget libraries reach it through the plug-in manager under the tool key "vesk/core/jdata" and ask it
// to open property dialogs, create objects, record property changes and suggest names; its signals tell of
// objects made, destroyed and changed. The scene-data plug-in implements it.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jejwidgets/export.h"
#include "jemanager/tool.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/object.h"
#include "jserver/zone.h"
#include "jutils/object.h"

class QWidget;

namespace JEditor {

class JObjectPropsHistory;

class JEJWIDGETS_API JData : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/jdata";

  // The scene-data tool of the running editor, or null when it is not registered.
  static Utils::Ref<JData> find();

  JData();
  ~JData() override;

  // Opens the properties dialog of the object through the object-item builder of its class, or raises the
  // one already open; read-only when the object does not lie in a writable file. The dialog, or null when
  // the class has none.
  virtual QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent,
                                  bool modal) = 0;
  virtual QWidget* showProperties(const QString& className, const J::Object& object, QWidget* parent,
                                  bool modal) = 0;

  // A record that took the object's property snapshot now, its change signals connected to this tool; none
  // for an invalid or transient object or a class whose builder gives no snapshot.
  virtual Utils::Ref<JObjectPropsHistory> trackPropertyChanges(const J::Object& object) = 0;

  // Creates an object of the class through its builder, which asks the user what it needs; the new object is
  // announced (objectCreated) and may get its properties dialog. A null handle when the class has no
  // creating builder or the user cancelled.
  virtual J::Object createObject(unsigned int classType, const J::Object& context, QWidget* parent,
                                 bool modal) = 0;
  // The same by kernel class name, with the reference object and the template object the builder needs.
  virtual J::Object createObject(const QString& className, const J::Object& reference,
                                 const J::Object& templateObject, QWidget* parent, bool modal) = 0;
  // Records the creation of a new object for undo and emits objectLifetime(object, true).
  virtual void objectCreated(const J::Object& object) = 0;

  // The database that holds the object (a relocation still pending wins).
  virtual J::Database database(const J::Object& object) = 0;
  // A name for a new object of the class, following the last one used for it.
  virtual QString suggestName(unsigned int classType) = 0;
  // How far in front of the camera new objects are made, in metres.
  virtual float defaultCreateDistance() = 0;
  // A valid object whose name begins with two underscores.
  virtual bool isInternal(const J::Object& object) = 0;
  // The group under which new objects of the zone go; a null handle when the zone has none.
  virtual J::Group creationRoot(const J::Zone& zone) = 0;

  // The background override: an environment of one colour (32-bit ARGB) shown in place of the scene's.
  virtual void setBackgroundOverride(bool on) = 0;
  virtual bool backgroundOverride() = 0;
  virtual void setBackgroundColour(unsigned int colour) = 0;
  virtual unsigned int backgroundColour() = 0;

 public slots:
  // The object changed: what depends on it is updated and objectChanged is emitted.
  virtual void onObjectChanged(const J::Object& object) = 0;

 public:
  // Shows the group's row in the tree: its ancestors open, the row scrolled to and selected.
  virtual void locateGroup(const J::Group& group) = 0;
  // Shows the instance's row in the tree in the same way, below its group's.
  virtual void locateInstance(const J::Instance& instance) = 0;

 signals:
  // The tool created (true) or destroyed (false) the object.
  void objectLifetime(const J::Object& object, bool created);
  void objectChanged(const J::Object& object);
  // Every listener adds texts naming other users of the object.
  void listObjectOtherUsers(const J::Object& object, QStringList& users);
};

}  // namespace JEditor
