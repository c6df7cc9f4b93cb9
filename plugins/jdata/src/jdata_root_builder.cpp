#include "jdata_root_builder.h"

#include "jejwidgets/jdata.h"
#include "jemanager/tree_item.h"
#include "plugin_tool.h"

namespace JEditor {

JDataRootBuilder::JDataRootBuilder() { registerWithEditor(this); }

QString JDataRootBuilder::name() { return QString::fromUtf8(JData::kToolKey); }

Utils::Ref<TreeItem> JDataRootBuilder::create() { return {}; }

}  // namespace JEditor
