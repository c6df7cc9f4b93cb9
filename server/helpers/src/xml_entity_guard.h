// The guard against entity expansion that every parse of a JML text sets on its parser: libxml2's own guard
// is off in the mode that long texts need, so an entity whose text names another entity stops the parse, and
// so do references, of general or parameter entities, that together expand to more than a megabyte.
#pragma once

#include <stddef.h>

struct _xmlParserCtxt;

namespace XmlWrap {

struct EntityBudget {
  size_t expanded = 0;
  bool exceeded = false;
};

// Sets the guard's callbacks on the parser, which counts against the budget until the parse ends.
void guardEntities(_xmlParserCtxt* context, EntityBudget& budget);

}  // namespace XmlWrap
