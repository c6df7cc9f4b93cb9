// The object-item builders of the scene-data plug-in ("vesk/core/jdata/jobjectitem"), one per engine class and
// named by its kernel class name, and the optional interfaces a builder adds, which callers find by dynamic
// cast: the class can create objects, the class has a properties dialog, the class gives a MaxScript that
// rebuilds an object in 3D Studio MAX.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jejwidgets/export.h"
#include "jemanager/builder.h"
#include "jserver/object.h"

namespace JEditor {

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
  // The class's singular label.
  virtual QString label() = 0;
  virtual unsigned int classType() = 0;
};

// The scene-data tool creates objects of the class through this builder.
class JEJWIDGETS_API JOIBCreateObject {
 public:
  JOIBCreateObject();
  virtual ~JOIBCreateObject();
};

// The class has a properties dialog, which the scene-data tool opens through this builder.
class JEJWIDGETS_API JOIBProperties {
 public:
  JOIBProperties();
  virtual ~JOIBProperties();
};

class JEJWIDGETS_API JOIBMaxScript {
 public:
  JOIBMaxScript();
  virtual ~JOIBMaxScript();
  // The lines of MaxScript that rebuild the object.
  virtual QStringList maxScript(const J::Object& object) = 0;
};

}  // namespace JEditor
