// The test face of our Direct3D 8 layer: the adapter it pretends to be (capabilities, display mode, accepted
// formats, memory figures), a recorder per device of the calls it receives, and failures and device losses
// that tests inject. Programs never need it; without it the layer describes the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d8/d3d8.h"

namespace D3D8Test {

struct FormatRule {
  DWORD usage;
  D3DRESOURCETYPE resourceType;
  D3DFORMAT format;
};

struct AdapterProfile {
  D3DCAPS8 caps;
  D3DDISPLAYMODE displayMode;
  // What CheckDeviceFormat accepts (on any adapter format) and the depth formats CheckDepthStencilMatch pairs.
  std::vector<FormatRule> acceptedFormats;
  std::vector<D3DFORMAT> depthStencilMatches;
  // What every DirectDraw video-memory query reports (0: none), and what default-pool textures may take
  // together (0: no limit).
  uint32_t videoMemory;
  // The physical memory GlobalMemoryStatus reports (0: the host's).
  uint64_t physicalMemory;
  // Bytes added to every row of a lockable surface or texture level, so that code which takes the pitch for
  // width x bytes per pixel shows its fault.
  uint32_t pitchPadding;
};

// The host's profile: hardware transform and lighting on a pure device, a 32-bit 1024 x 768 mode at 60 Hz, the
// usual colour, depth and texture formats, 256 MB of video memory and the host's physical memory.
D3D8_API AdapterProfile hostProfile();
// The profile every later call answers from, until the next set or reset.
D3D8_API void setAdapterProfile(const AdapterProfile& profile);
D3D8_API void resetAdapterProfile();

// One call a device received: its name and its arguments as 32-bit words (floats by their bits, pointers as
// 0 for null and 1 otherwise).
struct Call {
  std::string name;
  std::vector<uint32_t> arguments;
  bool operator==(const Call& other) const { return name == other.name && arguments == other.arguments; }
};

class D3D8_API Recorder {
 public:
  const std::vector<Call>& calls() const { return calls_; }
  // The calls of one name.
  std::vector<Call> callsNamed(const std::string& name) const;
  std::size_t count(const std::string& name) const;
  void clear() { calls_.clear(); }
  void record(Call call) { calls_.push_back(std::move(call)); }

 private:
  std::vector<Call> calls_;
};

// The device made last, while it lives (null otherwise): the one a program opened through its drivers.
D3D8_API IDirect3DDevice8* newestDevice();

// The recorder of a device of this layer; null for anything else.
D3D8_API Recorder* recorderOf(IDirect3DDevice8* device);

// Devices record their calls only between these (off at start, and always off in programs): a record kept
// through a program's whole run would grow by every call of every frame.
D3D8_API void startRecording();
D3D8_API void stopRecording();

// The next `times` calls of that name (a device, Direct3D or DirectDraw method) give the result and do nothing.
D3D8_API void injectFailure(const std::string& call, HRESULT result, int times);
D3D8_API void clearInjectedFailures();

// The device is lost: presents fail with D3DERR_DEVICELOST, TestCooperativeLevel gives D3DERR_DEVICELOST for
// the next `lostChecks` tests and then D3DERR_DEVICENOTRESET until a Reset succeeds.
D3D8_API void loseDevice(IDirect3DDevice8* device, int lostChecks);

// The cursor as ShowCursor and ClipCursor left it.
struct CursorState {
  int displayCount;
  bool clipped;
  RECT clip;
};
D3D8_API CursorState cursorState();

}  // namespace D3D8Test
