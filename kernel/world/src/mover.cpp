#include "jkworld/mover.h"

namespace {

const JtKnowableDescription<JtMover> kMoverKnowable("LJtStorable<JtMover>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtMover, "LJtKnowable<JtMover>;")

JtMover::JtMover() {}

JtMover::JtMover(JtRegBlank* blank) : JtKnowable<JtMover>(blank) {}
