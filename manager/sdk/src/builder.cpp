/*
 * Gives the builder base classes their defaults: a postStart that does nothing, and for tool and
 * root builders the type key that tells the two kinds apart.
 */
#include "jemanager/builder.h"

#include "jemanager/service_keys.h"
#include "jemanager/tool.h"
#include "jemanager/tree_item.h"

namespace JEditor {

Builder::Builder() = default;
Builder::~Builder() = default;
void Builder::postStart() {}

ToolBuilder::ToolBuilder() = default;
ToolBuilder::~ToolBuilder() = default;
QString ToolBuilder::type() { return QString::fromUtf8(TypeKey::kTool); }

RootBuilder::RootBuilder() = default;
RootBuilder::~RootBuilder() = default;
QString RootBuilder::type() { return QString::fromUtf8(TypeKey::kRootItem); }

}  // namespace JEditor
