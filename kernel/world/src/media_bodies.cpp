#include "jkworld/media_bodies.h"

JT_WORLD_REGISTER_PACKED(JtTransitionInstance)

JtTransitionInstance::JtTransitionInstance() {}

JtTransitionInstance::JtTransitionInstance(JtRegBlank* blank) : JtBody(blank) {}


unsigned int JtTransitionInstance::pack(DStream& stream) const { return JtBody::pack(stream); }

unsigned int JtTransitionInstance::unpack(DStream& stream) { return JtBody::unpack(stream); }

