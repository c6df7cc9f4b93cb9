// Effect types and parameters of groups, carried by their voices' buffers; 3-D values of voices and the
// listener, handed to DirectSound deferred and committed at the end of an update.
#include <cmath>
#include <cstring>

#include "driver_log.h"
#include "dsound/effects.h"
#include "dx8_device.h"
#include "sound_errors.h"

namespace Audio {

namespace {

// An effect type's DirectSound effect, and the names its messages give it.
struct EffectKind {
  // The number callers pass to setGroupEffect. Type 0 has no row and stands for no effect.
  uint32_t type;
  // Selects the effect both when SetFX installs it and when GetObjectInPath finds it again.
  const GUID& classId;
  // Must be the interface that setOnObject casts to for the same class, because the cast there is
  // unchecked.
  const GUID& interfaceId;
  const char* effectName;      // "Could not set %s FX"
  const char* parametersName;  // "Could not set %s parameters"
};

// Types 3 and 106 give the same reverb class and take the same parameters. A new row also needs a
// setField overload and a branch in setOnObject, which otherwise treats its object as a waves
// reverb.
const EffectKind kEffectKinds[] = {
    {3, GUID_DSFX_STANDARD_I3DL2REVERB, IID_IDirectSoundFXI3DL2Reverb, "reverb", "reverb"},
    {100, GUID_DSFX_STANDARD_CHORUS, IID_IDirectSoundFXChorus, "chorus", "chorus"},
    {101, GUID_DSFX_STANDARD_COMPRESSOR, IID_IDirectSoundFXCompressor, "compressor", "compressor"},
    {102, GUID_DSFX_STANDARD_DISTORTION, IID_IDirectSoundFXDistortion, "distortion", "distortion"},
    {103, GUID_DSFX_STANDARD_ECHO, IID_IDirectSoundFXEcho, "echo", "echo"},
    {104, GUID_DSFX_STANDARD_FLANGER, IID_IDirectSoundFXFlanger, "flanger", "Flanger"},
    {105, GUID_DSFX_STANDARD_GARGLE, IID_IDirectSoundFXGargle, "gargle", "gargle"},
    {106, GUID_DSFX_STANDARD_I3DL2REVERB, IID_IDirectSoundFXI3DL2Reverb, "reverb", "reverb"},
    {107, GUID_DSFX_STANDARD_PARAMEQ, IID_IDirectSoundFXParamEq, "paramEq", "paramEq"},
    {108, GUID_DSFX_WAVES_REVERB, IID_IDirectSoundFXWavesReverb, "wavesReverb", "waves reverb"},
};

// Null means the type is carried by no DirectSound effect, and callers use that to skip SetFX or
// the object lookup.
const EffectKind* effectKind(uint32_t type) {
  for (const EffectKind& kind : kEffectKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// This code chooses a whole reverb preset, so setOnObject handles it before the codes that name
// single fields.
constexpr uint32_t kReverbPresetCode = 1;
// I3DL2 environments 1 to 23 are the values 0 to 22.
constexpr uint32_t kLastPresetValue = 22;

// Takes the bits as they are, without converting the number: 0x3F000000 becomes 0.5. memcpy does
// this without breaking the aliasing rules.
float asFloat(uint32_t word) {
  float value = 0;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// Negative values arrive as their two's complement word: 0xFFFFFC18 becomes -1000.
LONG asLong(uint32_t word) { return static_cast<LONG>(word); }

// Each code's field of an effect's parameters takes the word as its type; false for a code it lacks.
bool setField(DSFXChorus& p, uint32_t code, uint32_t w) {
  // Chorus and flanger share codes 100 to 106 with the same meanings, but their structures are
  // separate types, so each needs its own overload.
  switch (code) {
    case 100: p.fWetDryMix = asFloat(w); return true;
    case 101: p.fDepth = asFloat(w); return true;
    case 102: p.fFeedback = asFloat(w); return true;
    case 103: p.fFrequency = asFloat(w); return true;
    case 104: p.lWaveform = asLong(w); return true;
    case 105: p.fDelay = asFloat(w); return true;
    case 106: p.lPhase = asLong(w); return true;
    default: return false;
  }
}

bool setField(DSFXFlanger& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 100: p.fWetDryMix = asFloat(w); return true;
    case 101: p.fDepth = asFloat(w); return true;
    case 102: p.fFeedback = asFloat(w); return true;
    case 103: p.fFrequency = asFloat(w); return true;
    case 104: p.lWaveform = asLong(w); return true;
    case 105: p.fDelay = asFloat(w); return true;
    case 106: p.lPhase = asLong(w); return true;
    default: return false;
  }
}

// Codes 100 and 102 mean the same as for chorus; the delays have codes of their own because echo
// sets left and right apart.
bool setField(DSFXEcho& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 100: p.fWetDryMix = asFloat(w); return true;
    case 102: p.fFeedback = asFloat(w); return true;
    case 117: p.fLeftDelay = asFloat(w); return true;
    case 118: p.fRightDelay = asFloat(w); return true;
    case 120: p.lPanDelay = asLong(w); return true;
    default: return false;
  }
}

// Gain here is code 107, while distortion uses 112 and the equalizer 137, so a code sent to the
// wrong effect is refused instead of changing another gain.
bool setField(DSFXCompressor& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 107: p.fGain = asFloat(w); return true;
    case 108: p.fAttack = asFloat(w); return true;
    case 109: p.fRelease = asFloat(w); return true;
    case 110: p.fRatio = asFloat(w); return true;
    case 111: p.fPredelay = asFloat(w); return true;
    case 142: p.fThreshold = asFloat(w); return true;
    default: return false;
  }
}

bool setField(DSFXDistortion& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 112: p.fGain = asFloat(w); return true;
    case 113: p.fEdge = asFloat(w); return true;
    case 114: p.fPostEQCenterFrequency = asFloat(w); return true;
    case 115: p.fPostEQBandwidth = asFloat(w); return true;
    case 116: p.fPreLowpassCutoff = asFloat(w); return true;
    default: return false;
  }
}

// Both fields are unsigned integers and take the word unchanged, so their values must come in
// through the integer overload of setGroupParameter.
bool setField(DSFXGargle& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 121: p.dwRateHz = w; return true;
    case 122: p.dwWaveShape = w; return true;
    default: return false;
  }
}

// The fields mix LONG and float. The word carries no type, so the caller must pick the
// setGroupParameter overload that fits the field.
bool setField(DSFXI3DL2Reverb& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 123: p.lRoom = asLong(w); return true;
    case 124: p.lRoomHF = asLong(w); return true;
    case 125: p.flRoomRolloffFactor = asFloat(w); return true;
    case 126: p.flDecayTime = asFloat(w); return true;
    case 127: p.flDecayHFRatio = asFloat(w); return true;
    case 128: p.lReflections = asLong(w); return true;
    case 129: p.flReflectionsDelay = asFloat(w); return true;
    case 130: p.lReverb = asLong(w); return true;
    case 131: p.flReverbDelay = asFloat(w); return true;
    case 132: p.flDiffusion = asFloat(w); return true;
    case 133: p.flDensity = asFloat(w); return true;
    case 134: p.flHFReference = asFloat(w); return true;
    default: return false;
  }
}

bool setField(DSFXParamEq& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 135: p.fCenter = asFloat(w); return true;
    case 136: p.fBandwidth = asFloat(w); return true;
    case 137: p.fGain = asFloat(w); return true;
    default: return false;
  }
}

bool setField(DSFXWavesReverb& p, uint32_t code, uint32_t w) {
  switch (code) {
    case 138: p.fInGain = asFloat(w); return true;
    case 139: p.fReverbMix = asFloat(w); return true;
    case 140: p.fReverbTime = asFloat(w); return true;
    case 141: p.fHighFreqRTRatio = asFloat(w); return true;
    default: return false;
  }
}

// Reads all of the effect's parameters, replaces the code's field and writes them back.
template <class Face, class Values>
Result replaceField(IUnknown* object, uint32_t code, uint32_t value, const char* name) {
  // Valid only because effectObject asked for the interface that matches this class; the object
  // really is a Face.
  Face* face = static_cast<Face*>(object);
  Values values{};
  // SetAllParameters replaces the whole structure, so the current values are read first. Without
  // this the other fields would be reset to the zeros of the empty structure.
  HRESULT result = face->GetAllParameters(&values);
  if (FAILED(result)) {
    logError(__LINE__, "Could not obtain %s parameters : %s", name, soundErrorText(result));
    return kFailure;
  }
  // A code the effect lacks ends here with the effect unchanged and nothing logged.
  if (!setField(values, code, value)) return kFailure;
  result = face->SetAllParameters(&values);
  if (FAILED(result)) {
    logError(__LINE__, "Could not set %s parameters : %s", name, soundErrorText(result));
    return kFailure;
  }
  return 0;
}

// Maps 0 to preset 1 and 22 to preset 23; any larger value selects the default preset instead of
// failing.
Result setReverbPreset(IUnknown* object, uint32_t value) {
  const DWORD preset = value <= kLastPresetValue ? value + 1 : DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT;
  const HRESULT result = static_cast<IDirectSoundFXI3DL2Reverb*>(object)->SetPreset(preset);
  if (FAILED(result)) {
    logError(__LINE__, "Could not set reverb preset : %s", soundErrorText(result));
    return kFailure;
  }
  return 0;
}

// Sets one parameter on the effect object of the kind.
Result setOnObject(IUnknown* object, const EffectKind& kind, uint32_t code, uint32_t value) {
  const char* name = kind.parametersName;
  const GUID& id = kind.classId;
  // The choice goes by class, not by type number, so types 3 and 106 both arrive here.
  if (id == GUID_DSFX_STANDARD_I3DL2REVERB) {
    if (code == kReverbPresetCode) return setReverbPreset(object, value);
    return replaceField<IDirectSoundFXI3DL2Reverb, DSFXI3DL2Reverb>(object, code, value, name);
  }
  if (id == GUID_DSFX_STANDARD_CHORUS) return replaceField<IDirectSoundFXChorus, DSFXChorus>(object, code, value, name);
  if (id == GUID_DSFX_STANDARD_COMPRESSOR) {
    return replaceField<IDirectSoundFXCompressor, DSFXCompressor>(object, code, value, name);
  }
  if (id == GUID_DSFX_STANDARD_DISTORTION) {
    return replaceField<IDirectSoundFXDistortion, DSFXDistortion>(object, code, value, name);
  }
  if (id == GUID_DSFX_STANDARD_ECHO) return replaceField<IDirectSoundFXEcho, DSFXEcho>(object, code, value, name);
  if (id == GUID_DSFX_STANDARD_FLANGER) {
    return replaceField<IDirectSoundFXFlanger, DSFXFlanger>(object, code, value, name);
  }
  if (id == GUID_DSFX_STANDARD_GARGLE) return replaceField<IDirectSoundFXGargle, DSFXGargle>(object, code, value, name);
  if (id == GUID_DSFX_STANDARD_PARAMEQ) {
    return replaceField<IDirectSoundFXParamEq, DSFXParamEq>(object, code, value, name);
  }
  // Only the waves reverb is left at this point, since the kind comes from the table and its other
  // classes were handled above.
  return replaceField<IDirectSoundFXWavesReverb, DSFXWavesReverb>(object, code, value, name);
}

}  // namespace

// Changes the group first and then every voice that has a buffer. Driver failures on single voices
// are logged, not returned, so 0 means only that the group exists and holds the new type.
Result DX8Device::setGroupEffect(uint32_t handle, uint32_t type) {
  VoiceGroup* group = lookUp(groups_, handle);
  if (!group) return kFailure;
  // Setting the same type again keeps the stored parameters; going on would clear them.
  if (group->effectType == type) return 0;
  group->effectType = type;
  // Codes belong to the old effect and could be refused or misread by the new one, so the new type
  // starts with none.
  group->parameters.clear();
  for (uint32_t index = 0; index < group->voices.count(); ++index) {
    Voice& voice = *group->voices[index];
    if (voice.buffer) setBufferEffect(voice, *voice.buffer, type);
  }
  return 0;
}

// Type 0 also drops the stored parameters, so the effect comes back with its defaults when it is
// set again.
Result DX8Device::clearGroupEffect(uint32_t handle) { return setGroupEffect(handle, 0); }

// Stores the float's bits, so one table serves both overloads. 1.0f travels as 0x3F800000, which
// asFloat turns back into 1.0, but an integer field would read it as 1065353216.
Result DX8Device::setGroupParameter(uint32_t handle, uint32_t code, uint32_t word, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return setGroupParameter(handle, code, word, bits);
}

Result DX8Device::setGroupParameter(uint32_t handle, uint32_t code, uint32_t, uint32_t value) {
  VoiceGroup* group = lookUp(groups_, handle);
  if (!group) return kFailure;
  // The value is stored before any voice is touched, so it is kept for applyGroupParameters even
  // when no voice has a driver buffer yet.
  if (uint32_t* stored = group->parameters.find(code)) {
    *stored = value;
  } else {
    group->parameters.insert(code, value);
  }
  for (uint32_t index = 0; index < group->voices.count(); ++index) {
    SoundBuffer* buffer = group->voices[index]->buffer;
    if (!buffer || !buffer->buffer) continue;
    if (group->effectType == kPitchEffect) {
      // Pitch control knows a single parameter, code 0, the frequency factor.
      if (code != 0) return kFailure;
      setFrequencyFactor(*buffer, value);
    } else if (IUnknown* object = effectObject(buffer->buffer, group->effectType)) {
      // The kind cannot be null here: effectObject returns an object only for a type found in the
      // table.
      setOnObject(object, *effectKind(group->effectType), code, value);
      // GetObjectInPath hands out a counted reference, so each successful lookup must be paired
      // with one Release.
      object->Release();
    }
  }
  return 0;
}

Result DX8Device::setFrequencyFactor(SoundBuffer& buffer, uint32_t value) {
  // The factor applies to the buffer's own rate, not to the current frequency, so repeated calls
  // do not add up. Factor 1.5 at rate 44100 gives 66150.
  const DWORD frequency = static_cast<DWORD>(std::trunc(double(asFloat(value)) * buffer.rate));
  const HRESULT result = buffer.buffer->SetFrequency(frequency);
  if (FAILED(result)) {
    logError(__LINE__, "Could not set frequency : %s", soundErrorText(result));
    return kFailure;
  }
  return 0;
}

IUnknown* DX8Device::effectObject(IDirectSoundBuffer8* buffer, uint32_t type) {
  const EffectKind* kind = effectKind(type);
  if (!kind) return nullptr;
  void* object = nullptr;
  // Index 0 is enough because setBufferEffect installs one effect at a time. The lookup fails if
  // SetFX did not succeed earlier.
  const HRESULT result = buffer->GetObjectInPath(kind->classId, 0, kind->interfaceId, &object);
  if (FAILED(result)) {
    logError(__LINE__, "Could not retrieve FX object from buffer : %s", soundErrorText(result));
    return nullptr;
  }
  return static_cast<IUnknown*>(object);
}

void DX8Device::setBufferEffect(Voice& voice, SoundBuffer& buffer, uint32_t type) {
  if (type == buffer.effectType) return;
  const uint32_t old = buffer.effectType;
  // Leaving pitch control installs no effect, so there is nothing for SetFX to take away in that
  // case.
  const bool removal = old != kPitchEffect && type == 0;
  // DirectSound fixes a buffer's control capabilities when it is created, so a move into or out of
  // pitch control needs a new driver buffer. Going from chorus to echo, for example, keeps the
  // present one.
  const bool rebuild = buffer.buffer && ((old == kPitchEffect) != (type == kPitchEffect));
  // Must be set before the rebuild, because createDriverBuffer chooses the new buffer by this
  // field.
  buffer.effectType = type;
  bool wasPlaying = false;
  bool looped = false;
  DWORD cursor = 0;
  if (rebuild) rebuildDriverBuffer(voice, buffer, wasPlaying, looped, cursor);
  // Without a driver buffer the new type is only remembered.
  if (!buffer.buffer) return;
  if (const EffectKind* kind = effectKind(type)) {
    const DSEFFECTDESC effect{sizeof(DSEFFECTDESC), 0, kind->classId, 0, 0};
    DWORD outcome = 0;
    const HRESULT result = buffer.buffer->SetFX(1, &effect, &outcome);
    if (FAILED(result)) logError(__LINE__, "Could not set %s FX : %s", kind->effectName, soundErrorText(result));
  } else if (removal) {
    // An effect count of zero with null arrays is DirectSound's way to remove all effects.
    const HRESULT result = buffer.buffer->SetFX(0, nullptr, nullptr);
    if (FAILED(result)) logError(__LINE__, "Could not reset FX : %s", soundErrorText(result));
  }
  // True only after a rebuild that stopped a playing buffer. The new buffer starts where the old
  // one stood, and SetFX comes before Play because DirectSound refuses to change effects on a
  // playing buffer.
  if (wasPlaying) {
    buffer.buffer->SetCurrentPosition(cursor);
    buffer.buffer->Play(0, 0, looped ? DSBPLAY_LOOPING : 0);
  }
}

// The data moves into a driver buffer made for the new type; when either step fails the old one stays.
void DX8Device::rebuildDriverBuffer(Voice& voice, SoundBuffer& buffer, bool& wasPlaying, bool& looped,
                                    DWORD& cursor) {
  IDirectSoundBuffer8* made = nullptr;
  if (createDriverBuffer(buffer, made) != 0) return;
  // The data is copied while the old buffer is still intact and possibly playing, so a failure
  // costs only the new buffer.
  if (copyData(made, buffer.buffer) != 0) {
    made->Release();
    return;
  }
  DWORD status = 0;
  // The state is read before Stop, which would clear the playing flag that setBufferEffect needs
  // for the restart.
  if (SUCCEEDED(buffer.buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) {
    wasPlaying = true;
    looped = (status & DSBSTATUS_LOOPING) != 0;
    buffer.buffer->GetCurrentPosition(&cursor, nullptr);
    buffer.buffer->Stop();
    // The new driver buffer has none of the voice's 3-D values, so they must be sent once more.
    voice.changed3D = true;
  }
  buffer.buffer->Release();
  // The SoundBuffer itself stays the same object, so pointers that voices hold to it remain valid.
  buffer.buffer = made;
}

// Pitch control takes its factor; an effect takes every stored parameter in ascending code order.
void DX8Device::applyGroupParameters(Voice& voice) {
  // The voice must have a SoundBuffer here; only the driver buffer inside it is tested.
  SoundBuffer& buffer = *voice.buffer;
  const VoiceGroup& group = *voice.group;
  if (!buffer.buffer) return;
  if (group.effectType == kPitchEffect) {
    // With no factor stored the frequency is left as it is.
    if (const uint32_t* factor = group.parameters.find(0)) setFrequencyFactor(buffer, *factor);
    return;
  }
  if (group.parameters.empty()) return;
  IUnknown* object = effectObject(buffer.buffer, group.effectType);
  if (!object) return;
  Utils::AVLTreeIter<uint32_t, uint32_t> entry(voice.group->parameters);
  // The order matters for reverb: code 1 loads a whole preset, and codes 123 to 134 then change
  // single fields of it. The other way round the preset would overwrite them. One refused code
  // does not stop the rest.
  for (bool more = entry.first(); more; more = entry.next()) {
    setOnObject(object, *effectKind(group.effectType), entry.key(), entry.value());
  }
  object->Release();
}

// Every value is set deferred, each failure logged on its own; the update then commits them.
void DX8Device::apply3D(Voice& voice) {
  // Cleared before the work, so a voice whose 3-D interface is unavailable logs once per change
  // and not at every update.
  voice.changed3D = false;
  commitDue_ = true;
  IDirectSound3DBuffer* face = nullptr;
  if (!voice.buffer || !voice.buffer->buffer ||
      FAILED(voice.buffer->buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&face)))) {
    logError(__LINE__, "Could not get 3DBuffer");
    return;
  }
  // Normal mode makes the position a place in the world, not an offset from the listener. Deferred
  // values are not heard until commitListener commits them.
  HRESULT result = face->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED);
  if (FAILED(result)) logError(__LINE__, "Couldn't set 3D buffer mode : %s", soundErrorText(result));
  const float* p = voice.position;
  result = face->SetPosition(p[0], p[1], p[2], DS3D_DEFERRED);
  if (FAILED(result)) logError(__LINE__, "Couldn't set 3D buffer position : %s", soundErrorText(result));
  const float* v = voice.velocity;
  result = face->SetVelocity(v[0], v[1], v[2], DS3D_DEFERRED);
  if (FAILED(result)) logError(__LINE__, "Couldn't set 3D buffer velocity : %s", soundErrorText(result));
  result = face->SetMinDistance(voice.minimumDistance, DS3D_DEFERRED);
  if (FAILED(result)) logError(__LINE__, "Couldn't set 3D buffer mindistance : %s", soundErrorText(result));
  result = face->SetMaxDistance(voice.maximumDistance, DS3D_DEFERRED);
  if (FAILED(result)) logError(__LINE__, "Couldn't set 3D buffer maxdistance : %s", soundErrorText(result));
  face->Release();
}

// The listener's values when they changed, then one commit for them and for the voices' applied values.
void DX8Device::commitListener() {
  // Either reason is enough: moving voices need the commit even when the listener stands still.
  const bool due = listenerChanged_ || commitDue_;
  commitDue_ = false;
  // Doing nothing when no value changed spares DirectSound a needless recalculation of the 3-D
  // mix.
  if (!due || !listener_) return;
  if (listenerChanged_) {
    Maths::Vec3<float> front;
    Maths::Vec3<float> top;
    // DirectSound wants two direction vectors, so the front and up directions are taken from the
    // quaternion.
    listenerOrientation_.getDirection(front);
    listenerOrientation_.getUpVector(top);
    const float* p = listenerPosition_;
    const float* v = listenerVelocity_;
    // The three closing factors are distance, rolloff and Doppler; 1.0 keeps DirectSound's default
    // for each.
    const DS3DLISTENER values{sizeof(DS3DLISTENER),   {p[0], p[1], p[2]},     {v[0], v[1], v[2]},
                              {front.x, front.y, front.z}, {top.x, top.y, top.z}, 1.0f,
                              1.0f,                   1.0f};
    listener_->SetAllParameters(&values, DS3D_DEFERRED);
    listenerChanged_ = false;
  }
  // Must follow the deferred listener values, so that listener and voices move in the same step.
  const HRESULT result = listener_->CommitDeferredSettings();
  if (FAILED(result)) logError(__LINE__, "Could not commit deferred settings : %s", soundErrorText(result));
}

}  // namespace Audio
