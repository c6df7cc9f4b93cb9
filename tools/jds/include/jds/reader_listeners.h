// The listeners that the data shell hands to the game-schema and game-placement readers: each prints the
// errors it is told of as "error( <line>): <label> <message>" and otherwise lets the reader go its own way.
#pragma once

#include "jcom/com_object.h"
#include "jgamedev/tool_interfaces.h"

class PReaderListener : public Com::ComObject<J::PlacementReaderListenerEd> {
 public:
  void error(int kind, const char* message, unsigned int line) override;
  bool acceptInstance(const char* name, const char* typeName) override;
  void finished(unsigned int placed) override;
};

// The second interface is the base of the first: both identifiers are answered with the one object.
class SReaderListener : public Com::ComObject<J::SchemaReaderListenerEd2> {
 public:
  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override;
  void error(int kind, const char* message, unsigned int line) override;
  void entityTypeRead(const char* name) override;
  bool replaceEntityType(const char* name) override;
  void finished(unsigned int typeCount) override;
};
