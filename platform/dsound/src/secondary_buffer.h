// A secondary buffer: its own memory, which is what plays. Until it is written while it plays, the whole
// memory plays from one OpenAL buffer that holds a copy of it; from then on it is fed from the play position
// to an OpenAL source a few hundredths of a second ahead, and bytes written over what the source holds and
// has not played are taken again from the memory. The source (with the copy) is taken when the buffer starts
// and given back when it stops, so only playing buffers hold one. A mono buffer plays at full level in both
// channels, unless it has 3-D control and its 3-D processing is on: then it plays from its place around the
// listener (the platform's z axis is OpenAL's negated). Its effect plays through one of the device's effect
// slots, which buffers whose effects sound alike share.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dsound/dsound.h"
#include "effect.h"

namespace DSound {

class SoundDevice;

// A buffer's 3-D values.
struct Positional {
  DWORD mode = DS3DMODE_NORMAL;
  D3DVECTOR position{0.0f, 0.0f, 0.0f};
  D3DVECTOR velocity{0.0f, 0.0f, 0.0f};
  float minimum = DS3D_DEFAULTMINDISTANCE;
  float maximum = DS3D_DEFAULTMAXDISTANCE;
};

class SecondaryBuffer : public IDirectSoundBuffer8, public IDirectSound3DBuffer {
 public:
  // A new buffer of the description (which names no primary buffer) with the caller's reference, or the
  // platform's refusal.
  static HRESULT create(SoundDevice* device, const DSBUFFERDESC& description, SecondaryBuffer*& made);

  HRESULT QueryInterface(REFIID interfaceId, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Restore() override;
  HRESULT AcquireResources(DWORD flags, DWORD effectCount, DWORD* effectResults) override;
  HRESULT SetFX(DWORD effectCount, const DSEFFECTDESC* effects, DWORD* results) override;
  HRESULT GetObjectInPath(REFGUID object, DWORD index, REFGUID interfaceId, void** out) override;
  HRESULT GetMode(DWORD* mode) override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
  HRESULT SetMinDistance(float distance, DWORD apply) override;
  HRESULT SetMaxDistance(float distance, DWORD apply) override;

  // Takes back what the source has played, notes a natural end, and queues data up to the lead.
  void feed();
  // Before the device mixes: the source takes the volume last set, and what it plays is fed.
  void prepareMix();
  // Playing from data queued a piece at a time, which wants the mix in short slices.
  bool fedByQueue() const { return playing_ && !playsWhole_; }
  // Stops, and refuses to play or lock until restored.
  void lose();
  // The deferred 3-D values become the ones heard.
  void commitDeferred();
  // Hands the 3-D values heard, and the listener's rolloff, to the source.
  void applyPositional();
  // The effect's new values, described for the recorder with the call that set them, are to be heard.
  void effectChanged(const Effect& effect, const char* call, const char* values);

 private:
  // A piece of the buffer queued on the source.
  struct Chunk {
    ALuint buffer;
    DWORD start;
    DWORD bytes;
  };

  SecondaryBuffer(SoundDevice* device, const DSBUFFERDESC& description, std::unique_ptr<uint8_t[]> memory);
  ~SecondaryBuffer() override;

  DWORD frameBytes() const { return format_.nBlockAlign; }
  double pitch() const;
  bool takeSource();
  void giveBackSource();
  void reclaimPlayed();
  void flushQueue();
  void unqueueFromCursor();
  bool queuedOverlaps(const void* part, DWORD bytes) const;
  DWORD cursorInQueue() const;
  DWORD queuedFrames() const;
  void queueChunk();
  void endPlaying();
  // The OpenAL format of the data given to the source, and that data for `bytes` of memory from `data`
  // (both channels carrying a mono buffer's one when it does not play from its place).
  ALenum sourceFormat() const;
  const uint8_t* sourceData(const uint8_t* data, DWORD bytes, std::vector<uint8_t>& stereo, ALsizei& alBytes) const;
  // Plays the whole memory from the play cursor, from one OpenAL buffer copied again when the memory or
  // the way of playing changed.
  void playWhole();
  DWORD wholeCursor() const;
  bool wholeEnded() const;
  // What was written into a buffer playing its whole copy plays: it is fed by queue from the play cursor.
  void feedFromNowOn();
  void applyGain();
  void pushGain();
  void applyPitch();
  bool positional() const { return (flags_ & DSBCAPS_CTRL3D) && heard_.mode != DS3DMODE_DISABLE; }
  // Changes the deferred 3-D values, or those heard (and the deferred ones, so that a commit keeps it).
  template <class Change>
  void change3D(DWORD apply, Change change);
  // Sets the source to play from the buffer's place, or as it is; requeues when the data's layout changes.
  void configureSource();
  bool makeEffectObjects();
  void deleteEffectObjects();
  void removeEffect();
  void playEffect();
  void applyEffectMix();
  // A source that plays takes the slot of the effect's present values.
  void settleEffect();
  void connectEffect();

  std::atomic<ULONG> count_{1};
  SoundDevice* device_;
  unsigned number_;
  DWORD flags_;
  WAVEFORMATEX format_;
  DWORD size_;
  DWORD playableEnd_;  // the size in whole frames
  std::unique_ptr<uint8_t[]> memory_;
  ALuint source_ = 0;
  std::deque<Chunk> queue_;
  std::vector<ALuint> spareBuffers_;
  std::vector<uint8_t> stereo_;
  ALuint wholeBuffer_ = 0;
  // The whole copy: the memory from wholeOrigin_ to its end (and on round to wholeOrigin_ when wholeRound_),
  // as it is when wholeCurrent_, in the layout of wholeMono_.
  bool wholeCurrent_ = false;
  bool wholeMono_ = false;
  DWORD wholeOrigin_ = 0;
  bool wholeRound_ = false;
  bool playsWhole_ = false;
  bool writtenWhilePlaying_ = false;  // once written while it played, the buffer is fed by queue
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  bool fedToEnd_ = false;
  DWORD playCursor_ = 0;
  DWORD feedCursor_ = 0;
  DWORD location_ = 0;
  LONG volume_ = DSBVOLUME_MAX;
  bool gainDue_ = false;
  float sourceGain_ = -1.0f;  // what the source was last given
  DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
  Positional heard_;
  Positional deferred_;
  bool hasDeferred_ = false;
  bool monoQueued_ = false;  // the data given to the source is the buffer's mono frames as they are
  Effect* effect_ = nullptr;
  ALuint slot_ = 0;
  bool slotDue_ = false;  // the effect's values changed since the slot was taken
  ALuint directFilter_ = 0;
  ALuint sendFilter_ = 0;
};

}  // namespace DSound
