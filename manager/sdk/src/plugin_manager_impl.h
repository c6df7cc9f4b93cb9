// The one plug-in manager: the builder map (type key, then name key, to a builder it does not own) and the
// tool map (name key to the tool made from that tool builder, which it owns). At start-up it registers the
// linked builders, loads the plug-in libraries of the plug-ins path and makes the tools.
#pragma once

#include "jemanager/plugin_manager.h"
#include "jutils/avl_tree.h"

namespace JEditor {

class Manager;

// The builders given to PluginManager::addLinked, once: later additions are dropped.
JEMANAGER_API Utils::Vector<Builder*> takeLinkedBuilders();

class JEMANAGER_API PluginManagerImpl : public PluginManager {
 public:
  PluginManagerImpl();
  // Lets go of the tools first, then forgets the builders.
  ~PluginManagerImpl() override;

  void registerBuilder(Builder* builder) override;
  Builder* findBuilder(const QString& type, const QString& name) override;
  Utils::Vector<Builder*> builders(const QString& type) override;
  Utils::Ref<Tool> tool(const QString& name) override;

  // Start-up: the linked builders, then the plug-ins, then the tools. An empty plug-ins path hides the
  // manager's splash and tells the user; a missing one means the program's folder.
  void load(Manager& manager);
  // Every tool, in ascending order of the name keys.
  void initialiseTools(int stage);
  // Every builder, by type key and then name key, ascending.
  void postStart();

 private:
  using NameMap = Utils::AVLTree<QString, Builder*>;

  void registerLinked();
  void loadPlugins(Manager& manager);
  void loadFolder(const QString& folder);
  void createTools();
  void clearBuilders();

  Utils::AVLTree<QString, NameMap*> builders_;
  Utils::AVLTree<QString, Utils::Ref<Tool>> tools_;
};

}  // namespace JEditor
