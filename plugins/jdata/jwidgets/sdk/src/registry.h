// How the library reaches the scene-data plug-in's services: through the running editor's registry, by key.
#pragma once

#include <QtCore/QString>

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

// The registry of the running editor; none before start-up.
inline Utils::Ref<PluginManager> theRegistry() {
  Manager* manager = Manager::instance();
  return manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
}

// The tool of that key as the interface T, or none.
template <class T>
Utils::Ref<T> findTool(const char* key) {
  Utils::Ref<PluginManager> registry = theRegistry();
  Utils::Ref<Tool> tool = registry ? registry->tool(QString::fromUtf8(key)) : Utils::Ref<Tool>();
  return Utils::Ref<T>(dynamic_cast<T*>(tool.get()));
}

// The builder of that type and name as the interface T, or null.
template <class T>
T* findBuilder(const char* type, const QString& name) {
  Utils::Ref<PluginManager> registry = theRegistry();
  return registry ? dynamic_cast<T*>(registry->findBuilder(QString::fromUtf8(type), name)) : nullptr;
}

}  // namespace JEditor
