#include "unknown_builder.h"

#include "plugin_tool.h"

namespace JEditor {

UnknownBuilder::UnknownBuilder() { registerWithEditor(this); }

QString UnknownBuilder::name() { return QStringLiteral("Unknown"); }
QString UnknownBuilder::label() { return QStringLiteral("Unknown"); }
unsigned int UnknownBuilder::classType() { return 0; }

}  // namespace JEditor
