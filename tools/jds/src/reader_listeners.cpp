// The reports of the schema and placement readers, with the labels of their error kinds.
#include "jds/reader_listeners.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr const char kUnknownError[] = "Unknown error";

// The position of a label is its error kind, so the order must not change.
constexpr const char* kPlacementLabels[] = {"ParseError:", "DataError:"};

// Indexed by error kind from 0 to 12. Kind 6 has no label of its own, and its entry keeps the
// later ones in place.
constexpr const char* kSchemaLabels[] = {
    "UnmatchedComments:",         "WrongStatement:",           "ParentEntityNotFound:",
    "WrongPlacementStatement:",   "UnknownInstanceType:",      "DuplicateEntityTypeName:",
    kUnknownError,                "WrongInstanceDefStatement:", "WrongTemplateGeomStatement:",
    "WrongTransformStatement:",   "WrongAssetStatement:",      "WrongMarkerGeomStatement:",
    "WrongMarkerPuppetStatement:"};

template <std::size_t N>
const char* labelOf(const char* const (&labels)[N], int kind) {
  // The sign is tested before the cast, since a negative kind would become a huge index. With the
  // two placement labels, kind 1 gives DataError: and kind 2 gives Unknown error.
  return kind >= 0 && static_cast<std::size_t>(kind) < N ? labels[kind] : kUnknownError;
}

void printReport(const char* label, const char* message, unsigned int line) {
  // A null message prints as nothing, because %s needs a valid string.
  std::printf("error( %u): %s %s\n", line, label, message ? message : "");
}

}  // namespace

void PReaderListener::error(int kind, const char* message, unsigned int line) {
  printReport(labelOf(kPlacementLabels, kind), message, line);
}

bool PReaderListener::acceptInstance(const char*, const char*) { return true; }

void PReaderListener::finished(unsigned int) {}

Com::Result SReaderListener::queryInterface(const Com::UUID& interfaceId, void** out) {
  // This interface is answered here, and other identifiers go to the base class, which is built on
  // SchemaReaderListenerEd2.
  if (interfaceId != J::SchemaReaderListenerEd::iid) {
    return Com::ComObject<J::SchemaReaderListenerEd2>::queryInterface(interfaceId, out);
  }
  *out = static_cast<J::SchemaReaderListenerEd*>(this);
  // The caller receives a reference of its own and has to release it.
  addRef();
  return Com::kOk;
}

void SReaderListener::error(int kind, const char* message, unsigned int line) {
  printReport(labelOf(kSchemaLabels, kind), message, line);
}

void SReaderListener::entityTypeRead(const char*) {}

bool SReaderListener::replaceEntityType(const char*) { return false; }

void SReaderListener::finished(unsigned int) {}
