// The data shell's commands on the knowledge base: "let" states a fact, "property" sets a property value
// through jgamedev, "query" lists facts (of a subject, of everything, or the scopes), "qisa" tests the is-a
// relation, "database" tells which volume holds a concept and "move" relocates a concept into another volume.
// Each prints its outcome on the standard output.
#pragma once

#include "jds/command.h"

namespace J {
class Concept;
}

void letCommand(const JDSCommand& command);
void propertyCommand(const JDSCommand& command);
void queryCommand(const JDSCommand& command);
void qisaCommand(const JDSCommand& command);
void databaseCommand(const JDSCommand& command);
void moveCommand(const JDSCommand& command);
// Every fact of every concept, one a line: subject, relation and value.
void queryAll();
// The number of scopes of the knowledge base, then the volume of each.
void queryScopes();

// The concept of that name, created when there is none.
J::Concept findOrCreateConcept(const char* name);

// How a value text of "let" and "property" reads: digits are an integer, digits with a decimal point (and an
// exponent) a float, digits and a point followed by anything else are malformed, and the rest is text.
enum class ValueTextKind { kInteger, kFloat, kMalformed, kText };
ValueTextKind valueTextKind(const char* text);
