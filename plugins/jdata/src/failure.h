// How the plug-in reports a failure: an error in its log category, and the same text shown to the user.
#pragma once

#include <QtCore/QString>

namespace JEditor {

void reportFailure(const char* caption, const QString& text);

}  // namespace JEditor
