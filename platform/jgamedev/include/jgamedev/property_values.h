// Property values: typed values of a subject concept under a key concept, kept in the knowledge base as the
// fact (subject, key, value) beside a mark that tells them from plain facts, so that they persist with the
// database and a query can tell them apart. Operations are listed in their numbered order (see
// tool_interfaces.h).
#pragma once

#include "jcom/unknown.h"
#include "jserver/concept.h"

namespace GameDev {

// The kind of a property's value; a concept value is the property's object 0.
enum class ValueKind : int { kNone = 0, kText = 1, kFloat = 2, kInteger = 3, kBool = 4, kConcept = 5 };

struct PropertyValueKind {
  ValueKind kind;
  unsigned int object;
};

class Property : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x4C1E83A0, 0x5B7D, 0x4E31, {0x9D, 0x2A, 0x61, 0xF4, 0x0B, 0x88, 0x3C, 0x17}};

  // 3: the subject concept.
  virtual J::Object subject() = 0;
  // 4: the key concept.
  virtual J::Object key() = 0;
  // 5: what the value is, and the number of its object when it is a concept.
  virtual PropertyValueKind valueKind() = 0;
  // 10: the value's object of that number; invalid when there is none.
  virtual J::Object valueObject(unsigned int number) = 0;
  // 11 to 15: replace the value; 0, or 0x80000000 when the subject or key is gone or the value is empty.
  virtual unsigned int setConcept(const J::Concept& value) = 0;
  virtual unsigned int setText(const char* value) = 0;
  virtual unsigned int setFloat(float value) = 0;
  virtual unsigned int setInteger(int value) = 0;
  virtual unsigned int setBool(bool value) = 0;
};

class PropertyValues : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xF1463BE9, 0x8204, 0x434B, {0xB7, 0x7E, 0x67, 0x83, 0xF8, 0xBC, 0x2B, 0x88}};

  // 4: 0 and the property of (subject, key), or a failure and null when there is none.
  virtual Com::Result findProperty(const J::Concept& subject, const J::Concept& key, Property** property) = 0;
  // 5: 0 and the property of (subject, key), made without a value when there is none; a failure and null for
  // an invalid concept.
  virtual Com::Result createProperty(const J::Concept& subject, const J::Concept& key, Property** property) = 0;
};

}  // namespace GameDev
