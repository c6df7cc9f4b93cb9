#include "jkworld/clump.h"

namespace {


}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtClump, "LJtStorable<JtClump>;")
JT_WORLD_DESCRIBE_IMAGE(JtClumpTree, "LJtStorable<JtClumpTree>;")

JtClump::JtClump() {}

JtClump::JtClump(JtRegBlank* blank) : JtStorable<JtClump>(blank) {}

JtClumpTree::JtClumpTree() {}

JtClumpTree::JtClumpTree(JtRegBlank* blank) : JtStorable<JtClumpTree>(blank) {}
