// The process-wide state of the sound layer behind its test face: the device profile, the recorder, the
// injected results, and the secondary buffers alive (which a loss reaches).
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "dsound/test_face.h"

namespace DSound {

class SecondaryBuffer;

class LayerState {
 public:
  static LayerState& the();

  // The profile in force: the test's, else the system's default device and OpenAL's devices.
  const DeviceProfile& profile();
  void setProfile(const DeviceProfile& profile);
  void resetProfile();

  // Records a formatted line while recording.
  void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool recording() const { return recording_; }
  void setRecording(bool on) { recording_ = on; }
  std::vector<std::string> recordedCalls() const { return recorded_; }
  void clearRecord();
  // The number the recorder gives the next buffer.
  unsigned nextBufferNumber() { return ++buffersNumbered_; }

  // The injected result of the next call of that kind, or false when none waits.
  bool takeInjected(Injected call, HRESULT& result);
  void inject(Injected call, HRESULT result, unsigned times);
  void clearInjections();

  void addDevice(IDirectSound8* device);
  void removeDevice(IDirectSound8* device);
  std::vector<IDirectSound8*> devices() const { return devices_; }

  void addBuffer(SecondaryBuffer* buffer);
  void removeBuffer(SecondaryBuffer* buffer);
  void loseBuffers();

 private:
  struct Injection {
    Injected call;
    HRESULT result;
    unsigned times;
  };

  LayerState() = default;
  static DeviceProfile systemProfile();

  bool testProfile_ = false;
  bool systemProfileRead_ = false;
  DeviceProfile profile_;
  bool recording_ = false;
  std::vector<std::string> recorded_;
  unsigned buffersNumbered_ = 0;
  std::vector<Injection> injections_;
  std::vector<IDirectSound8*> devices_;
  std::vector<SecondaryBuffer*> buffers_;
};

}  // namespace DSound
