/*
 * Registers itself on construction and makes each TreeImpl with the shared treeInfo(), which the
 * tool keeps by reference and so must outlive it.
 */
#include "tree/tree_builder.h"

#include "jemanager/plugin_tool.h"
#include "jeplugcore/tree.h"
#include "tree/tree_impl.h"
#include "tree/tree_info.h"

namespace JEditor {

TreeBuilder::TreeBuilder() {
  registerWithEditor(this);
}

QString TreeBuilder::name() { return QString::fromUtf8(Tree::kToolKey); }

ToolInfo* TreeBuilder::info() { return &treeInfo(); }

Utils::Ref<Tool> TreeBuilder::create() { return Utils::Ref<Tool>(new TreeImpl(treeInfo())); }

}  // namespace JEditor
