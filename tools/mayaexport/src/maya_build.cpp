/*
 * Holds the build record, copied in whole by its setter.
 */
#include "maya_build.h"

namespace {

MayaBuild current{"650", 4, false};

}  // namespace

void setMayaBuild(const MayaBuild& build) { current = build; }

const MayaBuild& mayaBuild() { return current; }
