/*
 * Answers the Direct3D 8 entry points from a configurable profile instead of real hardware.
 * Direct3DCreate8 hands out the one interface object, whose queries read the adapter's display
 * mode, formats and capabilities from profile(), and whose CreateDevice passes those capabilities
 * on to Device::create. Each of the methods that returns an HRESULT, and Direct3DCreate8 itself,
 * first gives the test face a chance to inject a failure. The D3D8Test functions reach the device
 * behind its public interface.
 */
#include <algorithm>

#include "device.h"
#include "layer.h"

namespace D3D8Layer {

namespace {

class Direct3D final : public Counted<IDirect3D8> {
 public:
  // The other methods rely on this: they reject an adapter other than D3DADAPTER_DEFAULT.
  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    HRESULT injected;
    // The injected result is returned before the arguments are checked, so it wins even over an
    // invalid call; `injected` is read only when the function returns true.
    if (takeInjectedFailure("GetAdapterDisplayMode", injected)) return injected;
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = profile().displayMode;
    return S_OK;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE /*type*/, D3DFORMAT /*adapterFormat*/, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    HRESULT injected;
    if (takeInjectedFailure("CheckDeviceFormat", injected)) return injected;
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    const auto& accepted = profile().acceptedFormats;
    const bool found = std::any_of(accepted.begin(), accepted.end(), [&](const D3D8Test::FormatRule& rule) {
      // Usage is compared as a whole value, not flag by flag, so a combination of flags needs a
      // rule of its own. The adapter format plays no part in the answer.
      return rule.usage == usage && rule.resourceType == resourceType && rule.format == checkFormat;
    });
    return found ? S_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE /*type*/, D3DFORMAT /*adapterFormat*/,
                                 D3DFORMAT /*renderTargetFormat*/, D3DFORMAT depthStencilFormat) override {
    HRESULT injected;
    if (takeInjectedFailure("CheckDepthStencilMatch", injected)) return injected;
    if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    const auto& matches = profile().depthStencilMatches;
    return std::find(matches.begin(), matches.end(), depthStencilFormat) != matches.end() ? S_OK
                                                                                          : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    HRESULT injected;
    if (takeInjectedFailure("GetDeviceCaps", injected)) return injected;
    if (adapter != D3DADAPTER_DEFAULT || !caps) return D3DERR_INVALIDCALL;
    *caps = profile().caps;
    // The profile's copy is relabelled with the type asked for, so one profile serves each device
    // type.
    caps->DeviceType = type;
    return S_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD /*behaviorFlags*/,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    HRESULT injected;
    if (takeInjectedFailure("CreateDevice", injected)) return injected;
    if (adapter != D3DADAPTER_DEFAULT || !parameters || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) {
      return D3DERR_INVALIDCALL;
    }
    D3DCAPS8 caps = profile().caps;
    caps.DeviceType = type;
    HRESULT result;
    // The presentation window takes precedence; the focus window stands in when the parameters
    // name none.
    const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    *device = Device::create(this, window, *parameters, caps, result);
    return result;
  }
};

}  // namespace

}  // namespace D3D8Layer

namespace D3D8Test {

// Gives null for a null pointer or another implementation's device. The recorder is a member of
// the device and must not be used after the device is gone.
Recorder* recorderOf(IDirect3DDevice8* device) {
  auto* ours = dynamic_cast<D3D8Layer::Device*>(device);
  return ours ? &ours->recorder() : nullptr;
}

void loseDevice(IDirect3DDevice8* device, int lostChecks) {
  if (auto* ours = dynamic_cast<D3D8Layer::Device*>(device)) ours->lose(lostChecks);
}

}  // namespace D3D8Test

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  HRESULT injected;
  // A wrong version ends the test before the injection is consulted. The injected code itself is
  // lost, since the caller can only see null.
  if (sdkVersion != D3D_SDK_VERSION || D3D8Layer::takeInjectedFailure("Direct3DCreate8", injected)) return nullptr;
  return new D3D8Layer::Direct3D;
}

const char* DXGetErrorString8(HRESULT result) {
  switch (result) {
    case S_OK: return "S_OK";
    case E_FAIL: return "E_FAIL";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_WRONGTEXTUREFORMAT: return "D3DERR_WRONGTEXTUREFORMAT";
    case D3DERR_CONFLICTINGRENDERSTATE: return "D3DERR_CONFLICTINGRENDERSTATE";
    case D3DERR_DRIVERINTERNALERROR: return "D3DERR_DRIVERINTERNALERROR";
    case D3DERR_NOTFOUND: return "D3DERR_NOTFOUND";
    case D3DERR_MOREDATA: return "D3DERR_MOREDATA";
    case D3DERR_DEVICELOST: return "D3DERR_DEVICELOST";
    case D3DERR_DEVICENOTRESET: return "D3DERR_DEVICENOTRESET";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case D3DERR_INVALIDDEVICE: return "D3DERR_INVALIDDEVICE";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
  }
  return "Unknown error";
}
