// The handlers of a zone's environment and of the world's sound: environments, sounds with their sample clips,
// sound instances, microphones, simple sounds and audio effects. Each reads its element into the engine
// object, setting a value only where it differs, and writes the object after what it refers to. Sound
// instances and microphones read the volumes of elements older than version 1.1 as levels to convert into
// decibels. Each registers itself when it is built.
#pragma once

#include "xml_object_handler.h"

namespace JServerHelpers {

// With the option "PackZoneParents" at "yes", an environment's element lists the zones that use it.
JSH_OBJECT_HANDLER(EnvironmentHandler, "Environment", 1, 3)
JSH_OBJECT_HANDLER(SoundHandler, "Sound", 1, 2)
JSH_OBJECT_HANDLER(SoundInstanceHandler, "SoundInstance", 1, 2)
JSH_OBJECT_HANDLER(MicrophoneHandler, "Microphone", 1, 2)
JSH_OBJECT_HANDLER(SimpleSoundHandler, "SimpleSound", 1, 0)
JSH_OBJECT_HANDLER(AudioEffectHandler, "AudioEffect", 1, 2)

// The volume an element of that version carries, in decibels: before version 1.1 a level, 25 times its
// natural logarithm, and -999 for a level that is 0.001 or less (a negative one too).
float jmlVolume(float read, unsigned int majorVersion, unsigned int minorVersion);

}  // namespace JServerHelpers
