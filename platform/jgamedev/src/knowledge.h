// How jgamedev keeps what it knows in the knowledge base: concepts found or made by label, the facts of a
// subject under a relation replaced, and the labels and relations of its own that mark stored entity types,
// placed instances and properties.
#pragma once

#include <string>

#include "jserver/concept.h"
#include "jserver/database.h"

namespace GameDev {

// The concept of that label, or a new one in the database (an empty handle: the knowledge base's choice).
J::Concept conceptOf(const char* label, const J::Database& database);
// Removes every fact (subject, relation, any value), in every scope.
void forgetFacts(const J::Concept& subject, const J::Concept& relation);
// Removes the facts (subject, relation, value) of that concept value, in every scope.
void forgetFact(const J::Concept& subject, const J::Concept& relation, const J::Concept& value);
// The first value of (subject, relation); empty when there is none.
J::ConceptValue firstValue(const J::Concept& subject, const J::Concept& relation);

// Labels of stored types and placed instances.
std::string entityTypeLabel(const std::string& name);
std::string entityInstanceLabel(const std::string& name);

// The concepts under which types, instances and their facts are kept.
constexpr const char kEntityTypeKind[] = "_GameDev_EntityType";
constexpr const char kDefinitionRelation[] = "_GameDev_Definition";
constexpr const char kEntityInstanceKind[] = "_GameDev_EntityInstance";
constexpr const char kGroupRelation[] = "_GameDev_Group";
constexpr const char kMarkupsRelation[] = "_GameDev_Markups";

}  // namespace GameDev
