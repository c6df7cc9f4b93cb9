#include "jkworld/cell.h"

#include "jkstore/field_info.h"

namespace {

const JtKnowableDescription<JtCell> kCellKnowable("LJtStorable<JtCell>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtCell, "LJtKnowable<JtCell>;", JT_FIELD(JtCell, root_, "@LJtMover;"),
                        JT_FIELD(JtCell, environment_, "@LJtEnvironment;"),
                        JT_FIELD_FLAGS(JtCell, nbody_, "*LJtNBody;", FieldInfo::kTransient),
                        JT_FIELD_FLAGS(JtCell, updateList_, "*LJtUpdateList;", FieldInfo::kTransient))

JtCell::JtCell() : nbody_(nullptr), updateList_(nullptr) {}

JtCell::JtCell(JtRegBlank* blank) : JtKnowable<JtCell>(blank), nbody_(nullptr), updateList_(nullptr) {}

JtCell::JtCell(const JtCell& other)
    : JtKnowable<JtCell>(other),
      root_(other.root_),
      environment_(other.environment_),
      nbody_(nullptr),
      updateList_(nullptr) {}

JtCell& JtCell::operator=(const JtCell& other) {
  JtKnowable<JtCell>::operator=(other);
  root_ = other.root_;
  environment_ = other.environment_;
  return *this;
}
