/*
 * Holds the one process-wide state that this layer's Direct3D, DirectDraw and user calls answer
 * from: the adapter profile, the armed failures and the cursor, all behind one mutex, with two
 * atomics that let a call ask cheaply whether to record or to fail. Tests change that state
 * through the D3D8Test functions, and the platform calls below read it back. The DirectDraw calls
 * first ask takeInjectedFailure and go on only when nothing is armed for their name. The mutex is
 * not recursive, so profile() must not be called while it is held.
 */
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include "d3d8/ddraw.h"
#include "d3d8/winuser.h"
#include "layer.h"
#include "oswin32/window_record.h"

namespace D3D8Layer {

namespace {

// The mutex guards every member. A null profile means the host's, built on first use; failures
// maps a call's name to its result and the number of calls still to fail. cursorWindow is
// borrowed, so it must be forgotten before the window goes.
struct LayerState {
  std::mutex mutex;
  std::unique_ptr<D3D8Test::AdapterProfile> profile;
  std::map<std::string, std::pair<HRESULT, int>> failures;
  WindowRecord* cursorWindow = nullptr;
  D3D8Test::CursorState cursor{0, false, {0, 0, 0, 0}};
};

LayerState& state() {
  static LayerState layer;
  return layer;
}

std::atomic<bool> recordingOn{false};
// How many calls have a failure armed: every layer call asks, and without one it need not look.
std::atomic<std::size_t> armedFailures{0};

uint64_t hostPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

}  // namespace

const D3D8Test::AdapterProfile& profile() {
  LayerState& layer = state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  // Built lazily, so that after a reset the next reader makes a fresh one. hostProfile takes no
  // lock, which is why it can run under this one.
  if (!layer.profile) layer.profile = std::make_unique<D3D8Test::AdapterProfile>(D3D8Test::hostProfile());
  return *layer.profile;
}

bool takeInjectedFailure(const char* call, HRESULT& result) {
  if (armedFailures.load(std::memory_order_acquire) == 0) return false;
  LayerState& layer = state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  auto found = layer.failures.find(call);
  if (found == layer.failures.end()) return false;
  result = found->second.first;
  // With 2 failures armed, the first call leaves 1 and keeps the entry, the second brings it to 0
  // and erases it, and the third runs normally. The result is written only when true is returned.
  if (--found->second.second <= 0) layer.failures.erase(found);
  armedFailures = layer.failures.size();
  return true;
}

bool recording() { return recordingOn.load(std::memory_order_relaxed); }

void setCursorWindow(WindowRecord* window) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().cursorWindow = window;
}

void forgetCursorWindow(WindowRecord* window) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // A newer device may have put its own window here since, and that one must stay.
  if (state().cursorWindow == window) state().cursorWindow = nullptr;
}

uint32_t wordOf(float value) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

}  // namespace D3D8Layer

namespace D3D8Test {

AdapterProfile hostProfile() {
  AdapterProfile host{};
  host.caps.DeviceType = D3DDEVTYPE_HAL;
  host.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  host.caps.MaxTextureWidth = 4096;
  host.caps.MaxTextureHeight = 4096;
  host.caps.MaxSimultaneousTextures = 4;
  host.caps.MaxTextureBlendStages = 8;
  host.caps.MaxActiveLights = 8;
  host.caps.MaxPrimitiveCount = 0xFFFFF;
  host.caps.MaxVertexIndex = 0xFFFFF;
  host.caps.MaxStreams = 1;
  host.caps.PixelShaderVersion = D3DPS_VERSION_1_0;
  host.displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  for (D3DFORMAT color : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
    host.acceptedFormats.push_back({D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, color});
  }
  for (D3DFORMAT depth : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}) {
    host.acceptedFormats.push_back({D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth});
    // Every depth format accepted for a surface is also entered as a match, so the two lists
    // agree.
    host.depthStencilMatches.push_back(depth);
  }
  for (D3DFORMAT texture : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                            D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8}) {
    host.acceptedFormats.push_back({0, D3DRTYPE_TEXTURE, texture});
  }
  for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
    host.acceptedFormats.push_back({D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, target});
  }
  for (D3DFORMAT depth : {D3DFMT_D24S8, D3DFMT_D16}) {
    host.acceptedFormats.push_back({D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, depth});
  }
  host.videoMemory = 256u << 20;
  host.physicalMemory = 0;
  host.pitchPadding = 0;
  return host;
}

void setAdapterProfile(const AdapterProfile& profile) {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.profile = std::make_unique<AdapterProfile>(profile);
}

void resetAdapterProfile() {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.profile.reset();
}

std::vector<Call> Recorder::callsNamed(const std::string& name) const {
  std::vector<Call> named;
  for (const Call& call : calls_) {
    if (call.name == name) named.push_back(call);
  }
  return named;
}

std::size_t Recorder::count(const std::string& name) const {
  std::size_t n = 0;
  for (const Call& call : calls_) n += call.name == name;
  return n;
}

void injectFailure(const std::string& call, HRESULT result, int times) {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  // Arming a name again replaces its result and its remaining count instead of adding to them.
  if (times > 0) layer.failures[call] = {result, times};
  D3D8Layer::armedFailures = layer.failures.size();
}

void clearInjectedFailures() {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.failures.clear();
  D3D8Layer::armedFailures = 0;
}

void startRecording() { D3D8Layer::recordingOn = true; }
void stopRecording() { D3D8Layer::recordingOn = false; }

CursorState cursorState() {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  return layer.cursor;
}

}  // namespace D3D8Test

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  const uint64_t profiled = D3D8Layer::profile().physicalMemory;
  const uint64_t physical = profiled ? profiled : D3D8Layer::hostPhysicalMemory();
  // Half of the total is reported as available: 8 GB gives 4 GB. The page-file figures and the
  // load stay 0 from this fill.
  std::memset(status, 0, sizeof *status);
  status->dwLength = sizeof *status;
  status->dwTotalPhys = physical;
  status->dwAvailPhys = physical / 2;
  status->dwTotalVirtual = physical;
  status->dwAvailVirtual = physical / 2;
}

int ShowCursor(BOOL show) {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  // The counter nests: two hides take it from 0 to -2, and two shows are needed before the cursor
  // is visible again at 0. It is kept even while there is no window.
  layer.cursor.displayCount += show ? 1 : -1;
  if (layer.cursorWindow) layer.cursorWindow->showCursor(layer.cursor.displayCount >= 0);
  return layer.cursor.displayCount;
}

BOOL ClipCursor(const RECT* rect) {
  auto& layer = D3D8Layer::state();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.cursor.clipped = rect != nullptr;
  layer.cursor.clip = rect ? *rect : RECT{0, 0, 0, 0};
  if (layer.cursorWindow) layer.cursorWindow->confineCursor(rect);
  return TRUE;
}

namespace {

class DirectDraw final : public D3D8Layer::Counted<IDirectDraw7> {
 public:
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override {
    HRESULT injected;
    if (D3D8Layer::takeInjectedFailure("GetAvailableVidMem", injected)) return injected;
    if (!caps) return E_INVALIDARG;
    // The capabilities must be given but are not looked at: total and free both get the whole
    // profile figure, whatever textures have taken.
    const DWORD memory = D3D8Layer::profile().videoMemory;
    if (total) *total = memory;
    if (free) *free = memory;
    return S_OK;
  }
};

}  // namespace

const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

HRESULT DirectDrawCreateEx(GUID* adapter, void** out, REFIID interfaceId, IUnknown* outer) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  HRESULT injected;
  if (D3D8Layer::takeInjectedFailure("DirectDrawCreateEx", injected)) return injected;
  if (adapter || outer) return E_INVALIDARG;
  // The object is converted to its interface before it becomes a void pointer, so that the
  // caller's cast back to IDirectDraw7 finds the right address.
  if (interfaceId != IID_IDirectDraw7) return E_NOINTERFACE;
  *out = static_cast<IDirectDraw7*>(new DirectDraw);
  return S_OK;
}
