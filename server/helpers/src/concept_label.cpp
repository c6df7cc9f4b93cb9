/*
 * Joins class and name: "Mesh" with "a$b" gives "Mesh$a_b"; an empty name gives "Mesh$".
 */
#include "concept_label.h"

namespace JServerHelpers {

Utils::String objectConceptLabel(const char* kernelClass, const char* objectName) {
  Utils::String label(kernelClass);
  label += "$";
  for (const char* c = objectName; *c; ++c) label += *c == '$' ? '_' : *c;
  return label;
}

}  // namespace JServerHelpers
