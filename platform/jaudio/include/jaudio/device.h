// The audio device of the world: it plays simple and 3-D sounds of the sound memory's buffers through the
// "Sound" driver "DX8" of jdevices (the system's default device, or the sound layer's test device), hears
// them from its listener, and is stepped once a frame by the program that drives the game. A master level
// scales all it plays. When no sound device opens it is silent: not ready, and it makes no voices. Made through jcom from the library "jaudio".
#pragma once

#include "jaudio/context.h"
#include "jaudio/listener.h"
#include "jaudio/sound_memory.h"
#include "jaudio/voice.h"
#include "jcom/unknown.h"

namespace Audio {

constexpr const char kLibraryName[] = "jaudio";

constexpr Com::UUID kDeviceClassId{0x79E39867, 0x7869, 0x4DE2, {0xA7, 0x5A, 0xF6, 0x8E, 0x0A, 0xF6, 0x8C, 0xD1}};

class Device2 : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x85D25BB1, 0x77FB, 0x4635, {0xB6, 0x3C, 0xCA, 0xB6, 0x05, 0xCE, 0xA6, 0x95}};

  // False when no sound device opened: nothing is played or created.
  virtual bool ready() = 0;
  // The quietest level, heard as silence.
  virtual float silenceLevel() = 0;
  // The device hears from this listener (kept with a reference) from the next update on.
  virtual void setListener(Listener2* listener) = 0;
  // A stopped voice of the buffer through the context (or none): 0x80000000 when not ready, kInvalidArgument
  // without a buffer; a 3-D voice also refuses a buffer not made for 3-D (kInvalidArgument).
  virtual Com::Result createSound2D(Buffer2* buffer, Context2* context, SimpleSound2** sound) = 0;
  virtual Com::Result createSound3D(Buffer2* buffer, Context2* context, Sound3D2** sound) = 0;
  // Once a frame: hands what the voices and the listener were asked since the last update to the sound
  // device, which then mixes on.
  virtual void update() = 0;
  // The level added to every voice's, one for all the devices alive in the process (0, full, at first); kept
  // while no sound device is open.
  virtual float masterLevel() = 0;
  virtual void setMasterLevel(float level) = 0;
};

}  // namespace Audio
