// The knowledge-base commands. Facts go through the run time's concept handles; a term and the list of scopes
// need the kernel knowledge base itself, and property values the jgamedev component.
#include "jds/knowledge_commands.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "jds/components.h"
#include "jds/shell.h"
#include "jgamedev/property_values.h"
#include "jkkb/kb.h"
#include "jkkb/kb_term.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jsys/coop.h"
#include "jutils/c_locale.h"

namespace {

constexpr const char kNoPropertyValues[] = "cannot create property values, failed loading jgamedev library\n";

const char* argument(const JDSCommand& command, int index) {
  return index < command.argumentCount && command.arguments[index] ? command.arguments[index] : "";
}

const char* text(const J::Text& value) { return static_cast<const char*>(value); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipDigits(const char* at) {
  while (isDigit(*at)) ++at;
  return at;
}

// An integer beyond the range of int reads as the nearest one in range.
int integerOf(const char* value) {
  const long read = std::strtol(value, nullptr, 10);
  if (read > INT_MAX) return INT_MAX;
  if (read < INT_MIN) return INT_MIN;
  return static_cast<int>(read);
}

// Read in the C locale, whatever locale the process runs in.
float floatOf(const char* value) {
  const Utils::CLocaleScope cLocale;
  return std::strtof(value, nullptr);
}

// The value of a text as the value-text rules read it; empty when it is malformed.
J::ConceptValue literalValue(const char* value) {
  switch (valueTextKind(value)) {
    case ValueTextKind::kInteger:
      return J::ConceptValue(integerOf(value));
    case ValueTextKind::kFloat:
      return J::ConceptValue(floatOf(value));
    case ValueTextKind::kText:
      return J::ConceptValue(value);
    case ValueTextKind::kMalformed:
      break;
  }
  return J::ConceptValue();
}

// A term is kept in the kernel knowledge base: the subject and relation are interned in one scope, the term
// is added there and the subject reaches it through the relation. An empty name states nothing, as for the
// other values: a concept without a label could never be found again.
void letTerm(const char* subjectName, const char* relationName, const char* termText) {
  std::printf("term is expression\n");
  if (!*subjectName || !*relationName) return;
  JtKB& kb = JtKB::theKB();
  JtProtector<JtKBScope> scope;
  JtOIDRef<JtConcept> subject;
  JtOIDRef<JtConcept> relation;
  kb.internConcept(subjectName, subject, scope);
  kb.internConcept(relationName, relation, scope);
  const JtOIDRef<JtKBTerm> term = (new JtKBTerm(termText))->self();
  kb.addTerm(term, scope);
  kb.addConnection(subject, relation, JtKBValue(term), false);
}

void setTextValue(GameDev::Property& property, const char* value) {
  switch (valueTextKind(value)) {
    case ValueTextKind::kInteger:
      property.setInteger(integerOf(value));
      break;
    case ValueTextKind::kFloat:
      property.setFloat(floatOf(value));
      break;
    case ValueTextKind::kText:
      if (std::strcmp(value, "true") == 0 || std::strcmp(value, "false") == 0) {
        property.setBool(value[0] == 't');
      } else {
        property.setText(value);
      }
      break;
    case ValueTextKind::kMalformed:
      break;
  }
}

void setWordValue(GameDev::Property& property, const char* word) {
  if (std::strcmp(word, "true") == 0 || std::strcmp(word, "false") == 0) {
    property.setBool(word[0] == 't');
  } else {
    property.setConcept(findOrCreateConcept(word));
  }
}

bool propertyValuesAvailable() {
  GameDev::PropertyValues* values = createPropertyValues();
  if (!values) return false;
  values->release();
  return true;
}

bool isProperty(const J::Concept& subject, const J::Concept& key) {
  GameDev::Property* property = propertyValuesOp4(subject, key);
  if (!property) return false;
  property->release();
  return true;
}

// One line per fact of the subject; with every relation, each line begins with the relation. The number of
// facts printed.
unsigned int printFacts(const J::Concept& subject, const J::Concept& relation) {
  const bool allRelations = !relation.valid();
  unsigned int count = 0;
  for (J::Query facts = J::Query::create(subject, relation); facts.valid(); facts.next()) {
    ++count;
    if (facts.light()) std::printf("[light] ");
    const J::ConceptValue key = facts.key();
    if (allRelations) std::printf("%s ", text(J::Concept::valueAsText(key)));
    std::printf("%s", text(J::Concept::valueAsText(*facts)));
    const J::Concept factRelation = allRelations ? key.asConcept() : relation;
    if (isProperty(subject, factRelation)) std::printf(" (property)");
    std::printf("\n");
  }
  return count;
}

void queryFacts(const JDSCommand& command) {
  const char* subjectName = argument(command, 0);
  if (!J::Concept::find(subjectName).valid()) {
    std::printf("Unknown concept %s\n", subjectName);
    return;
  }
  const J::Concept subject(subjectName);
  J::Concept relation;
  if (command.argumentCount > 1) {
    relation = J::Concept::find(argument(command, 1));
    if (!relation.valid()) {
      std::printf("Unknown concept %s\n", argument(command, 1));
      return;
    }
  }
  const unsigned int count = printFacts(subject, relation);
  if (count > 10) std::printf("%u facts.\n", count);
}

// The concept of the name, or "No concept" and the name.
J::Concept existingConcept(const char* name) {
  const J::Concept concept = J::Concept::find(name);
  if (!concept.valid()) std::printf("No concept %s\n", name);
  return concept;
}

}  // namespace

ValueTextKind valueTextKind(const char* value) {
  const char* at = value + (*value == '-' ? 1 : 0);
  if (!isDigit(*at)) return ValueTextKind::kText;
  at = skipDigits(at);
  if (*at == '\0') return ValueTextKind::kInteger;
  if (*at != '.') return ValueTextKind::kText;
  at = skipDigits(at + 1);
  if (*at == 'e' || *at == 'E') {
    const char* exponent = at + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (!isDigit(*exponent)) return ValueTextKind::kMalformed;
    at = skipDigits(exponent);
  }
  return *at == '\0' ? ValueTextKind::kFloat : ValueTextKind::kMalformed;
}

J::Concept findOrCreateConcept(const char* name) {
  const J::Concept found = J::Concept::find(name);
  return found.valid() ? found : J::Concept::create(name, J::Concept(), J::Database());
}

void letCommand(const JDSCommand& command) {
  const char* subject = argument(command, 0);
  const char* relation = argument(command, 1);
  const char* value = argument(command, 2);
  if (command.variant == JDSCommand::ValueIsText && value[0] == '(') {
    letTerm(subject, relation, value);
    return;
  }
  const J::ConceptValue fact =
      command.variant == JDSCommand::ValueIsText ? literalValue(value) : J::ConceptValue(findOrCreateConcept(value));
  findOrCreateConcept(subject).let(findOrCreateConcept(relation), fact);
}

void propertyCommand(const JDSCommand& command) {
  const J::Concept subject = findOrCreateConcept(argument(command, 0));
  const J::Concept key = findOrCreateConcept(argument(command, 1));
  GameDev::Property* property = propertyValuesOp4(subject, key);
  if (!property) property = propertyValuesOp5(subject, key);
  if (!property) {
    if (!propertyValuesAvailable()) std::printf(kNoPropertyValues);
    return;
  }
  if (command.variant == JDSCommand::ValueIsText) {
    setTextValue(*property, argument(command, 2));
  } else {
    setWordValue(*property, argument(command, 2));
  }
  property->release();
}

void queryCommand(const JDSCommand& command) {
  const double start = JIF_ZeroBasedTime();
  if (command.variant == JDSCommand::QueryAll) {
    queryAll();
    return;
  }
  if (command.variant == JDSCommand::QueryScopes) {
    queryScopes();
    return;
  }
  queryFacts(command);
  if (shellVerbose()) std::cout << "time = " << (JIF_ZeroBasedTime() - start) * 1000.0 << "ms." << std::endl;
}

void queryAll() {
  for (J::ConceptIterator concepts = J::ConceptIterator::create(J::Concept(), 0); concepts.valid();
       concepts.next()) {
    const J::Concept concept = concepts.current();
    const J::Text name = concept.name();
    for (J::Query facts = J::Query::create(concept); facts.valid(); facts.next()) {
      std::printf("%s %s %s\n", text(name), text(J::Concept::valueAsText(facts.key())),
                  text(J::Concept::valueAsText(*facts)));
    }
  }
}

void queryScopes() {
  const JtKB& kb = JtKB::theKB();
  std::printf("KB attached to %u scopes.\n", kb.scopeCount());
  for (unsigned int i = 0; i < kb.scopeCount(); ++i) {
    const JtProtector<JtKBScope> scope = kb.scope(i);
    const JtVolume* volume = scope.valid() ? scope->vol() : nullptr;
    std::printf("%s\n", volume ? static_cast<const char*>(volume->name()) : "unnnamed.");
  }
}

void qisaCommand(const JDSCommand& command) {
  const J::Concept first = existingConcept(argument(command, 0));
  const J::Concept second = existingConcept(argument(command, 1));
  std::printf(first.isa(second) ? "true\n" : "false\n");
}

void databaseCommand(const JDSCommand& command) {
  const J::Concept concept = existingConcept(command.name ? command.name : "");
  if (!concept.valid()) return;
  const J::Database database = J::Database::find(concept);
  std::printf("%s\n", database.valid() ? text(database.name()) : "i dont know");
}

// A concept that cannot be relocated (the file is attached read-only, say) is reported: nothing is printed
// on success.
void moveCommand(const JDSCommand& command) {
  const char* name = argument(command, 0);
  const char* file = argument(command, 1);
  J::Concept concept = existingConcept(name);
  if (!concept.valid()) return;
  // A mistyped name would otherwise become a new volume that takes the concept away.
  if (!fileExists(file)) {
    std::printf("access to dest %s failed: there is no such volume (new ones are made with newfile)\n", file);
    return;
  }
  const J::Database destination = J::Database::open(file, J::Database::kReadModifyCreate);
  if (!destination.valid()) {
    std::printf("access to dest %s failed\n", file);
    return;
  }
  if (!concept.relocate(destination, true).valid()) std::printf("moving %s to %s failed\n", name, file);
}
