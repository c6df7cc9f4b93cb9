// The sound device over DirectSound 8: the device object opened on a window, the enumerated devices, the
// tables behind the handles, the start queue, the statistics and the listener's values.
#pragma once

#include <cstdint>

#include "audio/device.h"
#include "oswin32/os_window.h"
#include "dsound/dsound.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/sample.h"
#include "jutils/string.h"
#include "jutils/vector.h"
#include "sound_records.h"

namespace Audio {

// Hands out numbered handles for buffers, streams, groups and voices and carries out the calls on
// them through DirectSound 8. Group and stream calls resolve a handle with lookUp, change the
// stored object and pass the change on to the driver buffers behind it. 3-D values are kept in the
// voices and in the device, sent deferred by apply3D and commitListener, and take effect together
// at one commit. A stream holds its own SoundBuffer and refills it half by half while its voice
// plays. Effect type and parameters live in the group, so applyGroupParameters can give them to a
// voice's buffer again.
class DX8Device : public Device {
 public:
  DX8Device();
  ~DX8Device() override;

  bool open(const OpenRequest& request, Draw::OSWindow* window) override;
  Result deviceNames(NameListRequest& request) override;
  bool isOpen() override { return opened_; }
  void unusedOperation4() override {}
  bool unusedFlag5() override { return false; }
  int unusedValue6() override { return -1; }
  int unusedValue7() override { return -1; }
  int32_t statistic(int counter) override;
  void resetStatistic(int counter) override;

  Result createBuffer(uint32_t kind, uint32_t* handle) override;
  void destroyBuffer(uint32_t buffer) override;
  Result duplicateBuffer(uint32_t buffer, uint32_t* handle) override;
  Result copyBuffer(uint32_t target, uint32_t source) override;
  Result conversionFormat(AudioData::Sample* sample, AudioData::Format** format, uint32_t* size,
                          bool* needsConversion) override;
  Result loadBuffer(AudioData::Sample* sample, uint32_t buffer) override;
  Result createStream(AudioData::Sample* sample, uint32_t bufferBytes, uint32_t* handle) override;
  void destroyStream(uint32_t stream) override;
  Result duplicateStream(uint32_t stream, uint32_t* handle) override;

  Result createGroup(float volume, uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4,
                     uint32_t* handle) override;
  void destroyGroup(uint32_t group) override;
  void setGroupVolume(uint32_t group, float volume) override;
  Result setGroupEffect(uint32_t group, uint32_t type) override;
  Result clearGroupEffect(uint32_t group) override;
  Result setGroupParameter(uint32_t group, uint32_t code, uint32_t word, float value) override;
  Result setGroupParameter(uint32_t group, uint32_t code, uint32_t word, uint32_t value) override;

  Result createVoice(uint32_t group, float volume, uint32_t* handle) override;
  Result create3DVoice(uint32_t group, float volume, uint32_t* handle) override;
  void destroyVoice(uint32_t voice) override;
  void setVoiceVolume(uint32_t voice, float volume) override;
  void setVoicePosition(uint32_t voice, float x, float y, float z) override;
  void setVoiceVelocity(uint32_t voice, float x, float y, float z) override;
  void setVoiceDistances(uint32_t voice, float minimum, float maximum) override;
  Result playBuffer(uint32_t voice, uint32_t buffer, bool loop) override;
  Result playStream(uint32_t voice, uint32_t stream, bool loop) override;
  Result playBuffer(uint32_t voice, uint32_t buffer, bool loop, float startSeconds) override;
  Result restartStream(uint32_t voice, uint32_t stream, bool loop, uint32_t word) override;
  Result isPlaying(uint32_t voice, bool* playing) override;
  void stopVoice(uint32_t voice) override;
  float voicePosition(uint32_t voice) override;
  void unusedOperation42(uint32_t) override {}

  bool update() override;
  void setMasterVolume(float volume) override;
  void setListenerPosition(float x, float y, float z) override;
  void setListenerVelocity(float x, float y, float z) override;
  void setListenerOrientation(const Maths::Quat4f& orientation) override;
  float minimumVolume() override { return -100.0f; }

 private:
  // One entry of the device list. Equality compares all four fields, so two devices that share a
  // description but differ in module or GUID stay distinct.
  struct EnumeratedDevice {
    Utils::String description;
    Utils::String module;
    // DirectSound enumeration passes a null GUID for the primary driver; false keeps that case
    // apart from a real GUID, since the zeroed guid below could not show the difference by itself.
    bool hasGuid = false;
    GUID guid{};
    bool operator==(const EnumeratedDevice& other) const {
      return description == other.description && module == other.module && hasGuid == other.hasGuid &&
             guid == other.guid;
    }
  };

  // Has the shape of a DirectSound enumeration callback, so it must be static and can reach its
  // caller's data only through context. DirectSound goes on enumerating while it returns TRUE.
  static BOOL enumerated(GUID* guid, const char* description, const char* module, void* context);
  HWND windowFor(const OpenParameters& parameters, Draw::OSWindow* window, bool& failed);
  bool setUpPrimaryBuffer(const OpenParameters& parameters, bool priority);

  // The live object a handle names, or null.
  template <class T>
  static T* lookUp(const Utils::Vector<T*>& table, uint32_t handle) {
    // Handles are index plus one, so 0 names nothing and handle 3 reads slot 2. A slot emptied by
    // a destroy call yields null as well, which is why callers test the result before use.
    return handle >= 1 && handle <= table.count() ? table[handle - 1] : nullptr;
  }
  template <class T>
  static uint32_t store(Utils::Vector<T*>& table, T* object);

  // Must give 0 on success: makeStream takes any other result as failure and gives up the stream.
  Result makeDriverBuffer(SoundBuffer& buffer);
  // A new driver buffer for the buffer's format, kind and effect type, not yet the buffer's own.
  Result createDriverBuffer(SoundBuffer& buffer, IDirectSoundBuffer8*& made);
  Result copyInto(SoundBuffer& target, const SoundBuffer& source);
  // The target comes first. rebuildDriverBuffer relies on a nonzero result to keep the old driver
  // buffer in place.
  Result copyData(IDirectSoundBuffer8* target, IDirectSoundBuffer8* source);
  Result convertedData(AudioData::Sample* sample, AudioData::Format* sampleFormat,
                       AudioData::ComponentRef<AudioData::Format>& pcm, uint8_t*& data, uint32_t& size);
  Result fillBuffer(SoundBuffer& buffer, AudioData::Sample* sample, AudioData::Format* format,
                    const uint8_t* converted);
  void releaseBuffer(SoundBuffer& buffer);
  void stopVoicesOf(const SoundBuffer* buffer);

  Result makeVoice(uint32_t group, float volume, bool is3D, uint32_t* handle);
  void queueVoice(Voice* voice);
  void unqueueVoice(Voice* voice);
  // Stops a voice that plays, lowering the playing counters when DirectSound stops it.
  void stopPlaying(Voice& voice);
  void applyVolume(Voice& voice);
  float volumeSum(const Voice& voice) const;
  bool startVoice(Voice& voice);
  void refreshVoice(Voice& voice);
  void countStopped(const Voice& voice);

  // Effects, their parameters, 3-D values and the listener.
  void setBufferEffect(Voice& voice, SoundBuffer& buffer, uint32_t type);
  // The three references are written only when the old driver buffer was playing, so the caller
  // must set them beforehand.
  void rebuildDriverBuffer(Voice& voice, SoundBuffer& buffer, bool& wasPlaying, bool& looped, DWORD& cursor);
  void applyGroupParameters(Voice& voice);
  // The value holds the bits of a float factor, not an integer frequency.
  Result setFrequencyFactor(SoundBuffer& buffer, uint32_t value);
  Result setEffectParameter(IDirectSoundBuffer8* buffer, uint32_t type, uint32_t code, uint32_t value);
  // The buffer's effect object of the type's class, or null (logged).
  IUnknown* effectObject(IDirectSoundBuffer8* buffer, uint32_t type);
  void apply3D(Voice& voice);
  void commitListener();

  // Streams.
  Result makeStream(Stream& stream, AudioData::Format* pcmFormat, uint32_t bytes, uint32_t effectType);
  // The half is 0 or 1, and the driver buffer must exist because it gets locked.
  void fillHalf(Stream& stream, int32_t half);
  // Both fill functions return the bytes of real data written; fillHalf turns the rest of the half
  // into silence.
  uint32_t fillFromConverter(Stream& stream, uint8_t* to, uint32_t bytes);
  uint32_t fillFromSample(Stream& stream, uint8_t* to, uint32_t bytes);
  void serviceStream(Stream& stream);
  void resetStream(Stream& stream);
  // Needs the cursor as a byte offset into the stream's driver buffer, because it is compared with
  // the byte end of the last filled half.
  float streamPosition(const Stream& stream, DWORD cursor) const;
  Result queueStream(uint32_t voice, uint32_t stream, bool loop, bool fillAlways);

  bool opened_ = false;
  IDirectSound8* sound_ = nullptr;
  float masterVolume_ = 0.0f;
  Utils::Vector<Voice*> startQueue_;
  Utils::Vector<VoiceGroup*> groups_;
  Utils::Vector<SoundBuffer*> buffers_;
  Utils::Vector<Voice*> voices_;
  // Entries can be null: destroyStream empties the slot instead of removing it, so the handles
  // behind it keep their meaning.
  Utils::Vector<Stream*> streams_;
  Utils::Ref<Draw::OSWindow> window_;
  Utils::Vector<EnumeratedDevice> devices_;
  int32_t counters_[5] = {0, 0, 0, 0, 0};
  IDirectSound3DListener* listener_ = nullptr;
  float listenerPosition_[3] = {0.0f, 0.0f, 0.0f};
  float listenerVelocity_[3] = {0.0f, 0.0f, 0.0f};
  Maths::Quat4f listenerOrientation_{0.0f, 0.0f, 0.0f, 1.0f};
  // Stays set until commitListener has passed the values to a listener object, so a change made
  // while there is none is not lost.
  bool listenerChanged_ = false;
  bool commitDue_ = false;  // 3-D values of a voice were applied in this update
};

// Puts the object in the first empty slot, or at the end, and returns its handle. With slots {A,
// null, C} the new object lands at index 1 and gets handle 2, the number the destroyed object had.
template <class T>
uint32_t DX8Device::store(Utils::Vector<T*>& table, T* object) {
  for (uint32_t index = 0; index < table.count(); ++index) {
    if (!table[index]) {
      table[index] = object;
      return index + 1;
    }
  }
  return table.add(object) + 1;
}

}  // namespace Audio
