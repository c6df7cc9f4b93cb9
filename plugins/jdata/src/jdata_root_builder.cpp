/*
 * Registers the builder with the editor on construction, under the scene-data tool's key, and
 * makes the tree's root item only while that tool exists; otherwise create returns a null
 * reference.
 */
#include "jdata_root_builder.h"

#include "jejwidgets/jdata.h"
#include "jemanager/tree_item.h"
#include "jemanager/plugin_tool.h"
#include "tree/j_data_root.h"

namespace JEditor {

JDataRootBuilder::JDataRootBuilder() { registerWithEditor(this); }

QString JDataRootBuilder::name() { return QString::fromUtf8(JData::kToolKey); }

Utils::Ref<TreeItem> JDataRootBuilder::create() {
  const Utils::Ref<JData> tool = JData::find();
  return tool ? Utils::Ref<TreeItem>(new JDataRootItem(*tool)) : Utils::Ref<TreeItem>();
}

}  // namespace JEditor
