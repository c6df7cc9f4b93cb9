/*
 * A kind of body with no stored fields of its own, whose stream form is exactly that of JtBody.
 */
#include "jkworld/media_bodies.h"

JT_WORLD_REGISTER_PACKED(JtFxInstance)

JtFxInstance::JtFxInstance() {}

JtFxInstance::JtFxInstance(JtRegBlank* blank) : JtBody(blank) {}

unsigned int JtFxInstance::pack(DStream& stream) const { return JtBody::pack(stream); }

unsigned int JtFxInstance::unpack(DStream& stream) { return JtBody::unpack(stream); }

