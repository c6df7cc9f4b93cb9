// The recording display driver: a display and input driver named "Recorder" that tests draw through in place
// of a real display. It answers every operation of the display-device, pipeline and resource interfaces,
// keeps real memory behind buffers, texture levels and vertex arrays, records each call with its arguments,
// and answers as its script says. The library registers both drivers with jdevices when it loads.
#pragma once

#include <string>
#include <vector>

#include "displayrecorder/export.h"
#include "jdraw/event_queue.h"

namespace DisplayRecorder {

// What the drivers answer; read at each call, so a test may change it between calls.
struct Script {
  // The display driver's open gives no device.
  bool refuseOpen = false;
  // The devices report themselves not open.
  bool deviceClosed = false;
  // The size of every back buffer made from now on; 0 keeps the size asked for.
  unsigned int backBufferWidth = 0;
  unsigned int backBufferHeight = 0;
  // False: createShadowBuffer gives null, as on a device that cannot sample depth.
  bool shadowBuffers = true;
  // False: createVertexArray gives an empty reference.
  bool vertexArrays = true;
  // False: the lock of every device vertex array gives null.
  bool vertexLocks = true;
  // present reports that the device was reset.
  bool presentResets = false;
  // What models' validate and render give (0, Draw::kVertexDataLost or Draw::kIndexDataLost); a failure is
  // raised.
  unsigned int validateResult = 0;
  unsigned int renderResult = 0;
  // Answers that the next validates and renders take, first first, before the two above: a loss that the
  // model's recovery mends.
  std::vector<unsigned int> validateAnswers;
  std::vector<unsigned int> renderAnswers;
  // Bit n set: level n of every texture refuses to lock.
  unsigned int refusedLevels = 0;
  // Textures hold at most this many levels: those above, unless locked, are dropped with their pixels at the
  // texture's next count, as by a display that took their memory back.
  unsigned int levelsKept = ~0u;
  unsigned int maxLights = 8;
  // The events that every input device posts into its queue, in order, from a thread of its own.
  std::vector<Draw::Event> inputEvents;
};

class DISPLAYRECORDER_API Recorder {
 public:
  static constexpr const char* kDriverName = "Recorder";

  static Recorder& theRecorder();

  Script& script();
  // Every call so far, one line each: the object's name, a dot, the operation and its arguments, such as
  // "texture1.lockLevel(3)". Objects are named by kind and number ("device1", "buffer2"), null is "null".
  const std::vector<std::string>& calls() const;
  // The calls recorded after the first `skip` ones.
  std::vector<std::string> callsSince(size_t skip) const;
  // The name under which an object of the recorder is recorded; "null" for null, "?" for a stranger.
  std::string nameOf(const void* object) const;
  // The vertex bytes that the living dynamic model of the name holds since its last reset; none for
  // another name.
  std::vector<unsigned char> heldVertices(const std::string& name) const;
  // Forgets the calls and the numbering and puts the script back to its defaults; living objects keep
  // their names.
  void reset();

  class Impl;
  Impl& impl();

 private:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Impl* impl_;
};

}  // namespace DisplayRecorder
