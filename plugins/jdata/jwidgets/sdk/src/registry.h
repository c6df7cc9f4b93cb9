// How the library reaches the running editor: the scene-data plug-in's services through its registry, by key;
// the object-item builder that serves an engine class; the main window's widget that new-object dialogs open
// over. Each is null when the editor lacks it.
#pragma once

#include <QtCore/QString>

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

class QWidget;

namespace JEditor {

class JObjectItemBuilder;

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

// The first object-item builder whose class type is the one given.
JObjectItemBuilder* objectItemBuilderOfClass(unsigned int classType);
QWidget* mainWindowWidget();

}  // namespace JEditor
