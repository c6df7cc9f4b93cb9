// The name of an engine object as the editor shows it: the run time's 8-bit text read as UTF-8; empty for an
// unnamed or invalid object.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

namespace JEditor {

inline QString nameOf(const J::Object& object) {
  return QString::fromUtf8(static_cast<const char*>(object.name()));
}

}  // namespace JEditor
