// A cell: a zone of the world with its own tree of movers and index of the bodies inside it.
#pragma once

#include "jkkb/knowable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtCell : public JtKnowable<JtCell> {
  JT_WORLD_IMAGE_MEMBERS(JtCell, 355)

 public:
  // A new stored object.
  JtCell();
  // The blank prototype: no record, and nothing owned.
  explicit JtCell(JtRegBlank* blank);
  JtCell(const JtCell& other) = default;
  JtCell& operator=(const JtCell& other) = default;
  ~JtCell() override = default;
};
