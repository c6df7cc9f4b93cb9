// The builders of a category that implement an interface, in the plug-in manager's order.
#pragma once

#include <vector>

#include "jemanager/builder.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

template <class T>
std::vector<T*> buildersOf(const char* typeKey) {
  std::vector<T*> found;
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return found;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(typeKey));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    if (T* builder = dynamic_cast<T*>(builders[index])) found.push_back(builder);
  }
  return found;
}

}  // namespace JEditor
