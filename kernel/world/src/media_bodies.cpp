#include "jkworld/media_bodies.h"

JT_WORLD_DESCRIBE_IMAGE(JtSoundInstance, "LJtBody;")
JT_WORLD_DESCRIBE_IMAGE(JtMicrophone, "LJtBody;")
JT_WORLD_DESCRIBE_IMAGE(JtFxInstance, "LJtBody;")
JT_WORLD_DESCRIBE_IMAGE(JtTransitionInstance, "LJtBody;")
JT_WORLD_DESCRIBE_IMAGE(JtClusterInstance, "LJtBody;")

JtSoundInstance::JtSoundInstance() {}

JtSoundInstance::JtSoundInstance(JtRegBlank* blank) : JtBody(blank) {}

JtMicrophone::JtMicrophone() {}

JtMicrophone::JtMicrophone(JtRegBlank* blank) : JtBody(blank) {}

JtFxInstance::JtFxInstance() {}

JtFxInstance::JtFxInstance(JtRegBlank* blank) : JtBody(blank) {}

JtTransitionInstance::JtTransitionInstance() {}

JtTransitionInstance::JtTransitionInstance(JtRegBlank* blank) : JtBody(blank) {}

JtClusterInstance::JtClusterInstance() {}

JtClusterInstance::JtClusterInstance(JtRegBlank* blank) : JtBody(blank) {}
