// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order.
#include "log_category.h"
#include "tree_builder.h"
#include "tree_info.h"

namespace JEditor {

namespace {

TreeInfo theTreeInfo;
TreeBuilder theTreeBuilder;
const int theLogCategory = Utils::Log::theLog()->getCategory("JECore");

}  // namespace

TreeInfo& treeInfo() { return theTreeInfo; }

int jecoreLogCategory() { return theLogCategory; }

}  // namespace JEditor
