// The editor's service registry. Builders are filed by their type key and name key; the last registration
// under both keys wins. At start-up it registers the linked builders, loads the plug-in libraries (whose static
// builders register themselves) and makes one tool per tool builder, in ascending order of the name keys.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jemanager/tool.h"
#include "jutils/object.h"
#include "jutils/vector.h"

namespace JEditor {

class Builder;

class JEMANAGER_API PluginManager : public Utils::Object {
 public:
  // For builders made before the manager exists (the manager library's own): start-up registers them first.
  // A builder added after start-up is never registered.
  static void addLinked(Builder* builder);

  PluginManager();
  ~PluginManager() override;

  // Files the builder under its type and name, replacing any builder filed there; the builder stays its
  // library's.
  virtual void registerBuilder(Builder* builder) = 0;
  // The builder filed under exactly these keys, or null.
  virtual Builder* findBuilder(const QString& type, const QString& name) = 0;
  // Every builder of the type, in ascending order of the name keys.
  virtual Utils::Vector<Builder*> builders(const QString& type) = 0;
  // The tool made from the tool builder of that name, or null.
  virtual Utils::Ref<Tool> tool(const QString& name) = 0;
};

}  // namespace JEditor
