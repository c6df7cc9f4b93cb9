#include "jemanager/plugin_manager.h"

#include "plugin_manager_impl.h"

namespace JEditor {

namespace {

// The builders added before start-up registered them; made on the first addLinked, so that the static
// builders of the library may add themselves in any order of the library's initialisation.
struct LinkedBuilders {
  Utils::Vector<Builder*>* list = nullptr;
  bool taken = false;
};

LinkedBuilders& linkedBuilders() {
  static LinkedBuilders linked;
  return linked;
}

}  // namespace

void PluginManager::addLinked(Builder* builder) {
  LinkedBuilders& linked = linkedBuilders();
  if (linked.taken) return;
  if (!linked.list) linked.list = new Utils::Vector<Builder*>;
  linked.list->add(builder);
}

Utils::Vector<Builder*> takeLinkedBuilders() {
  LinkedBuilders& linked = linkedBuilders();
  Utils::Vector<Builder*> builders;
  if (linked.list) builders = *linked.list;
  delete linked.list;
  linked.list = nullptr;
  linked.taken = true;
  return builders;
}

PluginManager::PluginManager() = default;
PluginManager::~PluginManager() = default;

}  // namespace JEditor
