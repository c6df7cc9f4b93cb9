// The text of ".jgs" schemas (formats.md): entity types with the engine object they name and their optional
// transform, geometry and animation. Reading reports each line it cannot take and goes on with the next.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "statement_lines.h"

namespace GameDev {

struct EntityType {
  std::string name;
  // The engine object the type names.
  std::string object;
  bool hasTransform = false;
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 4> orientation{0, 0, 0, 1};
  std::array<float, 3> scale{1, 1, 1};
  // The geom the type shows; empty for none.
  std::string geometry;
  // The animation bundle or cluster it animates, the animation and the clip played on it (each may be empty),
  // and the segment of the animation; no animation part when `animated` is empty.
  std::string animated;
  std::string animation;
  std::string clip;
  unsigned int segment = 0;
  // Where the type's "entity" statement stands.
  unsigned int line = 0;
};

struct SchemaText {
  std::vector<EntityType> types;
  std::vector<TextProblem> problems;
};

// The type of that name known before this text (a parent may be one), or null.
using KnownType = std::function<const EntityType*(const std::string& name)>;

// The types of the text in their order and its problems in line order, with the schema reader's error kinds.
SchemaText readSchemaText(std::string_view text, const KnownType& known);

// The statements that read back as the type.
std::string schemaTextOf(const EntityType& type);

}  // namespace GameDev
