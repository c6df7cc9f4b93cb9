// A sound device: opened once on a window, it plays sound buffers and streams through voices gathered in
// groups, with a master volume and a 3-D listener. Objects are named by 1-based handles; volumes are
// decibels (0 full, negative quieter). Results are 0 for success or a code with the top bit set.
#pragma once

#include <cstdint>

#include "jmaths/quat4f.h"
#include "jutils/object.h"
#include "win32/types.h"

namespace AudioData {
class Format;
class Sample;
}  // namespace AudioData

namespace Draw {
struct OSWindow;
}  // namespace Draw

namespace Audio {

using Result = unsigned int;
constexpr Result kFailure = 0x80000000u;

// How a device opens. With no native window it uses the caller's window object, else it opens a window of
// its own through the "OS" driver from the name, the two words, the size and the full-screen flag.
struct OpenParameters {
  HWND nativeWindow;
  const char* windowName;
  uint32_t osWord1;
  uint32_t osWord2;
  uint32_t width;
  uint32_t height;
  uint32_t fullScreen;
  const char* deviceName;  // a description as enumerated; null for the default device
  uint32_t cooperativeLevel;  // 1 priority, any other value normal
  uint32_t sampleRate;        // of the primary buffer at priority level; 0 for 44100
  uint32_t bitsPerSample;     // 0 for 16
  uint32_t channels;          // 0 for 2
};

// The size word must be sizeof(OpenParameters).
struct OpenRequest {
  uint32_t size;
  OpenParameters* parameters;
};

struct NameList {
  uint32_t capacity;  // bytes at `buffer`
  char* buffer;
};

// The size word must be sizeof(NameList).
struct NameListRequest {
  uint32_t size;
  NameList* list;
};

// The statistics counters.
enum Statistic : int {
  kVoicesPlaying = 0,
  kFailedStarts = 1,
  kDriverBufferBytes = 2,
  kPlayingBytes = 3,
  kFailedStartBytes = 4,
};

class Device : public Utils::Object {
 public:
  // True when the device opened now; a device opens at most once.
  virtual bool open(const OpenRequest& request, Draw::OSWindow* window) = 0;
  // The enumerated descriptions, each ended by a NUL, and a NUL after the last. A capacity too small is
  // replaced by the size needed. 0.
  virtual Result deviceNames(NameListRequest& request) = 0;
  virtual bool isOpen() = 0;
  // Operations of other drivers, nothing or constants here.
  virtual void unusedOperation4() = 0;
  virtual bool unusedFlag5() = 0;
  virtual int unusedValue6() = 0;
  virtual int unusedValue7() = 0;
  virtual int32_t statistic(int counter) = 0;
  // Zeroes the failed-start counters only.
  virtual void resetStatistic(int counter) = 0;

  // Kind 1: 3-D control; 2: 3-D control for mono data, else pan control; other: pan control.
  virtual Result createBuffer(uint32_t kind, uint32_t* handle) = 0;
  virtual void destroyBuffer(uint32_t buffer) = 0;
  virtual Result duplicateBuffer(uint32_t buffer, uint32_t* handle) = 0;
  virtual Result copyBuffer(uint32_t target, uint32_t source) = 0;
  // Whether loading the sample converts it, to what PCM format (a reference of the caller's) and size.
  virtual Result conversionFormat(AudioData::Sample* sample, AudioData::Format** format, uint32_t* size,
                                  bool* needsConversion) = 0;
  virtual Result loadBuffer(AudioData::Sample* sample, uint32_t buffer) = 0;
  virtual Result createStream(AudioData::Sample* sample, uint32_t bufferBytes, uint32_t* handle) = 0;
  virtual void destroyStream(uint32_t stream) = 0;
  virtual Result duplicateStream(uint32_t stream, uint32_t* handle) = 0;

  // The four words are other drivers'.
  virtual Result createGroup(float volume, uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4,
                             uint32_t* handle) = 0;
  virtual void destroyGroup(uint32_t group) = 0;
  virtual void setGroupVolume(uint32_t group, float volume) = 0;
  virtual Result setGroupEffect(uint32_t group, uint32_t type) = 0;
  virtual Result clearGroupEffect(uint32_t group) = 0;
  // The value's 32 bits are stored as they are, whichever type it comes as.
  virtual Result setGroupParameter(uint32_t group, uint32_t code, uint32_t word, float value) = 0;
  virtual Result setGroupParameter(uint32_t group, uint32_t code, uint32_t word, uint32_t value) = 0;

  virtual Result createVoice(uint32_t group, float volume, uint32_t* handle) = 0;
  virtual Result create3DVoice(uint32_t group, float volume, uint32_t* handle) = 0;
  virtual void destroyVoice(uint32_t voice) = 0;
  virtual void setVoiceVolume(uint32_t voice, float volume) = 0;
  virtual void setVoicePosition(uint32_t voice, float x, float y, float z) = 0;
  virtual void setVoiceVelocity(uint32_t voice, float x, float y, float z) = 0;
  virtual void setVoiceDistances(uint32_t voice, float minimum, float maximum) = 0;
  // Each play queues the voice to start at the next update.
  virtual Result playBuffer(uint32_t voice, uint32_t buffer, bool loop) = 0;
  virtual Result playStream(uint32_t voice, uint32_t stream, bool loop) = 0;
  virtual Result playBuffer(uint32_t voice, uint32_t buffer, bool loop, float startSeconds) = 0;
  virtual Result restartStream(uint32_t voice, uint32_t stream, bool loop, uint32_t word) = 0;
  virtual Result isPlaying(uint32_t voice, bool* playing) = 0;
  virtual void stopVoice(uint32_t voice) = 0;
  // Seconds played.
  virtual float voicePosition(uint32_t voice) = 0;
  virtual void unusedOperation42(uint32_t word) = 0;

  // Once a frame: starts the queued voices and keeps the playing ones up to date. False when not open.
  virtual bool update() = 0;
  virtual void setMasterVolume(float volume) = 0;
  virtual void setListenerPosition(float x, float y, float z) = 0;
  virtual void setListenerVelocity(float x, float y, float z) = 0;
  virtual void setListenerOrientation(const Maths::Quat4f& orientation) = 0;
  // The quietest volume the device tells apart from silence.
  virtual float minimumVolume() = 0;
};

}  // namespace Audio
