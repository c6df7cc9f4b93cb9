#include "xml_log.h"

namespace JServerHelpers {

int xmlLogCategory() {
  static const int category = Utils::Log::theLog()->getCategory("xml");
  return category;
}

namespace {

// Registers the category while the library loads.
[[maybe_unused]] const int registered = xmlLogCategory();

}  // namespace

}  // namespace JServerHelpers
