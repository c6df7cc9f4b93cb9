#include "jkworld/scope.h"

namespace {

const JtKnowableDescription<JtScope> kScopeKnowable("LJtStorable<JtScope>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtScope, "LJtKnowable<JtScope>;")

JtScope::JtScope() {}

JtScope::JtScope(JtRegBlank* blank) : JtKnowable<JtScope>(blank) {}
