#include "tree/tree_builder.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/tree.h"
#include "tree/tree_impl.h"
#include "tree/tree_info.h"

namespace JEditor {

TreeBuilder::TreeBuilder() {
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString TreeBuilder::name() { return QString::fromUtf8(Tree::kToolKey); }

ToolInfo* TreeBuilder::info() { return &treeInfo(); }

Utils::Ref<Tool> TreeBuilder::create() { return Utils::Ref<Tool>(new TreeImpl(treeInfo())); }

}  // namespace JEditor
