#include "jkworld/scope.h"

namespace {

const JtKnowableDescription<JtScope> kScopeKnowable("LJtStorable<JtScope>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtScope, "LJtKnowable<JtScope>;", JT_FIELD(JtScope, mover_, "@LJtMover;"),
                        JT_FIELD(JtScope, radius_, "I"))

JtScope::JtScope() : radius_(0) {}

JtScope::JtScope(JtRegBlank* blank) : JtKnowable<JtScope>(blank), radius_(0) {}
