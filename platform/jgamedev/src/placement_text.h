// The text of ".jgp" placements (formats.md): entity instances, each of a type and standing on a group.
// Reading reports each line it cannot take and goes on with the next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "statement_lines.h"

namespace GameDev {

struct PlacedInstance {
  std::string name;
  std::string type;
  std::string group;
  unsigned int line;
};

struct PlacementText {
  std::vector<PlacedInstance> instances;
  std::vector<TextProblem> problems;
};

// The instances in their order and the problems in line order, with the placement reader's error kinds; an
// instance name given twice is a data error on its second line.
PlacementText readPlacementText(std::string_view text);

}  // namespace GameDev
