#include "jkworld/cell.h"

namespace {

const JtKnowableDescription<JtCell> kCellKnowable("LJtStorable<JtCell>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtCell, "LJtKnowable<JtCell>;")

JtCell::JtCell() {}

JtCell::JtCell(JtRegBlank* blank) : JtKnowable<JtCell>(blank) {}
