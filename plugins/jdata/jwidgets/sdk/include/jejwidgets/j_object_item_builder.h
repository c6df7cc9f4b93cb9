// The object-item builders of the scene-data plug-in ("vesk/core/jdata/jobjectitem"), one per engine class and
// named by its kernel class name: the plug-in's registry of engine types. The scene-data tool asks them for
// tree items, labels, icons, snapshots and children; the optional interfaces a builder adds (creation,
// properties dialog, MaxScript, creation at a picked point, geometry, custom warehouse, asset cloning) are
// found by dynamic cast.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jejwidgets/export.h"
#include "jemanager/builder.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/object.h"
#include "jutils/vector.h"

class QPixmap;
class QWidget;

namespace J {
struct RayInfo;
}  // namespace J

namespace JEditor {

class JObjectData;
class JPropsDlg;
class TreeItem;

class JEJWIDGETS_API JObjectItemBuilder : public Builder {
 public:
  // The builder filed under the kernel class name, or null.
  static JObjectItemBuilder* find(const QString& className);
  // The builder of the object's class, found from its concept name; null for a null or unnamed object.
  static JObjectItemBuilder* forObject(const J::Object& object);

  JObjectItemBuilder();
  ~JObjectItemBuilder() override;

  // "vesk/core/jdata/jobjectitem".
  QString type() override;
  // The tree item of the object the concept names; it reaches the object through the concept.
  virtual Utils::Ref<TreeItem> createItem(const J::Concept& concept);
  // The tree item of the object, which takes the object's concept as well.
  virtual Utils::Ref<TreeItem> createConceptItem(const J::Object& object);
  // The class's plural label; the label with an "s" unless the builder says otherwise.
  virtual QString pluralLabel();
  // The class's singular label.
  virtual QString label() = 0;
  // The 16x16 icon of the class; null when it has none.
  virtual const QPixmap* pixmap();
  // Whether the class is a reusable asset.
  virtual bool isAsset();
  // A new empty property snapshot of the class, or none.
  virtual Utils::Ref<JObjectData> createData();
  // The concepts shown below the object's item.
  virtual Utils::Vector<J::Concept> children(const J::Object& object);
  // A further text shown beside the object's name.
  virtual QString detailText(const J::Object& object);
  virtual unsigned int classType() = 0;
};

// The class has a properties dialog, which the scene-data tool opens through this builder.
class JEJWIDGETS_API JOIBProperties {
 public:
  JOIBProperties();
  virtual ~JOIBProperties();
  // The new dialog of the object, which the caller shows and owns; null when there is none.
  virtual JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly);
};

// The scene-data tool creates and destroys objects of the class through this builder.
class JEJWIDGETS_API JOIBCreateObject {
 public:
  JOIBCreateObject();
  virtual ~JOIBCreateObject();
  // A new object: a copy of `source` when it is valid, else one under `parent`, asking the user what it needs.
  // An invalid handle when nothing was made.
  virtual J::Object createObject(const J::Object& source, const J::Object& parent);
  // Whether objects of the class are made under an object of that class.
  virtual bool canCreateUnder(unsigned int parentClassType);
  // The text between "Create " and the label in the creation entry; empty by default.
  virtual QString createPrefix(unsigned int parentClassType);
  virtual bool showPropertiesOnCreate();
  // Whether the object may be destroyed; `affected` gets the objects the deletion takes with it, `reason` the
  // text shown when it may not.
  virtual bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason);
  // Called just before the object is destroyed.
  virtual void prepareDestroy(const J::Object& object);
};

class JEJWIDGETS_API JOIBMaxScript {
 public:
  JOIBMaxScript();
  virtual ~JOIBMaxScript();
  // The lines of MaxScript that rebuild the object.
  virtual QStringList maxScript(const J::Object& object) = 0;
};

// Objects of the class are made at a point picked in the 3-D screen.
class JEJWIDGETS_API JOIBCreateAtPickPoint {
 public:
  JOIBCreateAtPickPoint();
  virtual ~JOIBCreateAtPickPoint();
  // The new object at the pick, under the group; an invalid handle when nothing was made.
  virtual J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) = 0;
  // The text between "Create " and the label in the pick menu's entry; empty by default.
  virtual QString pickPointPrefix();
};

// The class is a geometry that instances show.
class JEJWIDGETS_API JOIBGeom {
 public:
  JOIBGeom();
  virtual ~JOIBGeom();
  // Whether an instance of that class may show a geometry of this class.
  virtual bool canBeInstancedBy(unsigned int instanceClassType) = 0;
};

// The assets node shows the builder's own item for the objects of its class.
class JEJWIDGETS_API JOIBCustomWarehouse {
 public:
  JOIBCustomWarehouse();
  virtual ~JOIBCustomWarehouse();
  virtual Utils::Ref<TreeItem> createWarehouse() = 0;
};

// An asset of the class can be copied under a new name into a database.
class JEJWIDGETS_API JOIBCloneAsset {
 public:
  JOIBCloneAsset();
  virtual ~JOIBCloneAsset();
  // The copy, or an invalid handle when it failed.
  virtual J::Object clone(const J::Object& source, const QString& name, const J::Database& database) = 0;
};

}  // namespace JEditor
