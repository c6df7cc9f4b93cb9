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
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/environment.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/object.h"
#include "jserver/portal.h"
#include "jserver/zone.h"
#include "jutils/object.h"
#include "jutils/vector.h"

class QWidget;

namespace GameDev {
class EntityInstance;
}  // namespace GameDev

namespace JEditor {

class JObjectHelper;
class JObjectItemBuilder;
class JObjectPropsHistory;

class JEJWIDGETS_API JData : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/jdata";

  // The scene-data tool of the running editor, or null when it is not registered.
  static Utils::Ref<JData> find();

  JData();
  ~JData() override;

  // The helper of a tree item that holds the concept and finds the object through it, and of one that holds
  // the object and its concept.
  virtual Utils::Ref<JObjectHelper> createHelper(const J::Concept& concept);
  virtual Utils::Ref<JObjectHelper> createConceptHelper(const J::Object& object);

  // Opens the properties dialog of the object through the object-item builder of its class, or raises the
  // one already open; read-only when the object does not lie in a writable file. The dialog, or null when
  // the class has none.
  virtual QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent,
                                  bool modal) = 0;
  virtual QWidget* showProperties(const QString& className, const J::Object& object, QWidget* parent,
                                  bool modal) = 0;
  // By the object's own builder.
  virtual QWidget* showProperties(const J::Object& object, QWidget* parent = nullptr, bool modal = false);
  // By class type, read-only when asked even for a writable object.
  virtual QWidget* showProperties(unsigned int classType, const J::Object& object, QWidget* parent, bool readOnly,
                                  bool modal);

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
  // By kernel class name with no reference or template object.
  virtual J::Object createObject(const QString& className, QWidget* parent);
  // Records a new object: its creation markup, objectLifetime(object, true), the last name used for its
  // class, and with `undo` a creation undo item.
  virtual void objectCreated(const J::Object& object, bool undo = true) = 0;
  // Deletes the object through its builder, with the objects it takes with it, as one undo step; bit 0 of
  // `flags` asks first, naming them and the object's other users, and without it an object others use stays.
  // False when refused or not confirmed.
  virtual bool deleteObject(const J::Object& object, int reserved = 0, int flags = 0);
  // The builder's destroy check.
  virtual bool canDelete(const J::Object& object);

  // The database that holds the object (a relocation still pending wins).
  virtual J::Database database(const J::Object& object) = 0;
  // A name for a new object of the class, following the last one used for it.
  virtual QString suggestName(unsigned int classType) = 0;
  // The same for the builder's class, into `name`.
  virtual void suggestName(QString& name, QWidget* parent, JObjectItemBuilder* builder);
  // How far in front of the camera new objects are made, in metres.
  virtual float defaultCreateDistance() = 0;
  // A valid object whose name begins with two underscores.
  virtual bool isInternal(const J::Object& object) = 0;
  // The group under which new objects of the zone go; a null handle when the zone has none.
  virtual J::Group creationRoot(const J::Zone& zone) = 0;
  void creationRoot(J::Group& root, const J::Zone& zone) { root = creationRoot(zone); }

  // Shows or hides a valid, persistent object with an undo item; for a group, flag bit 0 takes in its subtree.
  virtual void setVisibility(const J::Object& object, bool visible, unsigned int flags);
  // Whether the object is in the tool's table of hidden objects.
  virtual bool isHidden(const J::Object& object);
  // The tool's override of the instance's flag when it keeps one, else the engine's.
  virtual bool isDisabled(const J::Instance& instance);
  virtual bool isIntersectable(const J::Instance& instance);
  virtual void setDisabled(const J::Instance& instance, bool on);
  virtual void setIntersectable(const J::Instance& instance, bool on);
  // False while the tool keeps the portal instance among those stored with load-through off.
  virtual bool isLoadThrough(const J::PortalInstance& portal);
  bool loadThrough(const J::PortalInstance& portal) { return isLoadThrough(portal); }
  virtual void setLoadThrough(const J::PortalInstance& portal, bool on);
  // Applies a flag to every instance of the geometry: 0 visible, 1 intersectable, 2 collidee, 3 collider,
  // 4 bounds event, 5 lightable, 6 disabled.
  virtual void setInstancesFlag(const J::Geom& geom, int flag, bool on);
  // Marks the files of a valid, persistent object's database changed.
  virtual void markChanged(const J::Object& object);
  // Recomputes the boxes of the geometry's instances and announces each as changed.
  virtual void resetInstanceBoxes(const J::Geom& geom);
  // The instances that show the geometry, below the group (an invalid handle: anywhere).
  virtual void findGeomInstances(Utils::Vector<J::Object>& instances, const J::Geom& geom, const J::Object& group,
                                 bool recursive);
  void geomInstances(Utils::Vector<J::Object>& instances, const J::Geom& geom, const J::Object& group,
                     bool recursive) {
    findGeomInstances(instances, geom, group, recursive);
  }
  // Whether the file of the object's database is read-only; false without a database or file.
  virtual bool isReadOnly(const J::Object& object);
  // The environment in effect for the zone, and setting it (an invalid one clears it): 0 or a failure.
  virtual J::Environment environment(const J::Zone& zone);
  virtual unsigned int setEnvironment(const J::Zone& zone, const J::Environment& environment);
  // Runs the get-or-create-instance dialog over the instances offered, the preset one selected, with "New" for
  // an instance of one of the geometries offered (empty lists offer all): the instance chosen or made, or an
  // invalid handle when the user cancelled.
  virtual J::Instance getOrCreateInstance(const Utils::Vector<J::Object>& instances,
                                          const Utils::Vector<J::Object>& geoms, const J::Object& preset);

  // The background override: an environment of one colour (32-bit ARGB) shown in place of the scene's.
  virtual void setBackgroundOverride(bool on) = 0;
  virtual bool backgroundOverride() = 0;
  virtual void setBackgroundColour(unsigned int colour) = 0;
  virtual unsigned int backgroundColour() = 0;

 public slots:
  // The object changed: what depends on it is updated and objectChanged is emitted.
  virtual void onObjectChanged(const J::Object& object) = 0;
  // The object came into being (true) or is about to go; an empty object stands for objects anywhere.
  virtual void onObjectLifetime(const J::Object& object, bool created);
  virtual void onNameChanged(const J::Object& object);
  virtual void onChildrenChanged(const J::Object& object);

 public:
  // Shows the group's row in the tree: its ancestors open, the row scrolled to and selected.
  virtual void locateGroup(const J::Group& group) = 0;
  // Shows the instance's row in the tree in the same way, below its group's.
  virtual void locateInstance(const J::Instance& instance) = 0;
  // Shows the row of the entity instance below its group's; nothing when it has no valid group.
  virtual void locateEntityInstance(GameDev::EntityInstance* instance);

 signals:
  // The tool created (true) or destroyed (false) the object.
  void objectLifetime(const J::Object& object, bool created);
  void objectChanged(const J::Object& object);
  // Every listener adds texts naming other users of the object.
  void listObjectOtherUsers(const J::Object& object, QStringList& users);
  // A scene-data file has finished opening.
  void jFileOpenCompleted();
};

}  // namespace JEditor
