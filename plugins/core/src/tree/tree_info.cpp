/*
 * Gives fixed answers about the tree tool; id() returns the same Tree::kToolKey as
 * TreeBuilder::name(), so both use one key.
 */
#include "tree/tree_info.h"

#include "jeplugcore/tree.h"

namespace JEditor {

QString TreeInfo::id() { return QString::fromUtf8(Tree::kToolKey); }
unsigned int TreeInfo::version() { return 1030000; }
QString TreeInfo::comment() { return QStringLiteral("Hierarchical data display"); }
QString TreeInfo::company() { return QStringLiteral("JKit"); }
QString TreeInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

}  // namespace JEditor
