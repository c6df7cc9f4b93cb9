// What the pages that list engine objects show for each: the object's own item builder, or the fallback one
// for a class without a builder, whose icon and label the row shows; and its name, "<unnamed>" for none.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

namespace JEditor {

class JObjectItemBuilder;

JObjectItemBuilder* builderOrUnknown(const J::Object& object);
QString rowName(const J::Object& object);

}  // namespace JEditor
