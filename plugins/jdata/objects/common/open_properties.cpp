/*
 * Picks the showProperties call that suits a stored or a transient object; without the tool, or
 * for an invalid object, nothing opens.
 */
#include "common/open_properties.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

void openPropertiesOf(const J::Object& object) {
  JData* tool = getJData();
  if (!tool || !object.valid()) return;
  if (object.isPersistent()) {
    tool->showProperties(object, nullptr, false);
  } else {
    tool->showProperties(object.type(), object, nullptr, false);
  }
}

}  // namespace JEditor
