#include "jkworld/body.h"

namespace {

const JtKnowableDescription<JtBody> kBodyKnowable("LJtStorable<JtBody>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtBody, "LJtKnowable<JtBody>; LJtGeomCaps;")

JtBody::JtBody() : JtGeomCaps(0) {}

JtBody::JtBody(JtRegBlank* blank) : JtKnowable<JtBody>(blank), JtGeomCaps(0) {}
