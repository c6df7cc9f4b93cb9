/*
 * Implements the drawing device on Direct3D 8: it makes the resources, creates the Direct3D device
 * when the first buffer is set, and turns matrix, light and shader requests into device calls.
 * Several setters remember the last value sent and skip calls that would change nothing, so these
 * caches have to agree with the device; a "not set" marker forces the next request through. After
 * each frame present clears caches and sends the defaults again. Device memory is held through the
 * texture cache and the pool, and releaseResources frees both before a Reset.
 */
#include "jdisplaydx8/display_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d8/ddraw.h"
#include "d3d8/winuser.h"
#include "jdisplaydx8/buffer.h"
#include "jdisplaydx8/light.h"
#include "jdisplaydx8/model.h"
#include "jdisplaydx8/pixel_shaders.h"
#include "jdisplaydx8/shader.h"
#include "jdisplaydx8/shadow_buffer.h"
#include "jdisplaydx8/texture.h"
#include "jdisplaydx8/texture_buffer.h"
#include "jdisplaydx8/vertex_array.h"
#include "jmaths/maths_manager.h"
#include "jutils/result.h"
#include "own_object.h"
#include "render_category.h"

namespace Draw {

namespace {

const char kErrorSource[] = "drivers/display/dx8/dxerr";
// What setShadowBuffer raises for the window's buffer (or any other that is not a shadow buffer).
constexpr unsigned int kNotAShadowBuffer = 0x80000003u;

// The Direct3D texture stage states of the nine cached kinds, in cache order.
const D3DTEXTURESTAGESTATETYPE kCachedKinds[DX8DisplayDevice::kStageStateKinds] = {
    D3DTSS_MAXMIPLEVEL, D3DTSS_MAGFILTER,     D3DTSS_MINFILTER,   D3DTSS_MIPFILTER,
    D3DTSS_TEXCOORDINDEX, D3DTSS_ADDRESSU,    D3DTSS_ADDRESSV,    D3DTSS_BORDERCOLOR,
    D3DTSS_TEXTURETRANSFORMFLAGS};
// The position of D3DTSS_TEXTURETRANSFORMFLAGS in kCachedKinds; the two have to change together.
constexpr unsigned int kTextureTransformKind = 8;

// Direct3D 8 takes float render states as raw bits in a DWORD: 1.0f is passed as 0x3F800000, not
// as 1.
DWORD bitsOf(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The next multiple of step at or above value: 20 in steps of 8 gives 27 / 8 * 8 = 24.
uint64_t roundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

// The smallest non-zero video memory figure of the four surface kinds, 0 when none is reported, or -1 when
// DirectDraw cannot be asked.
int64_t videoMemory() {
  void* object = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr)) || !object) return -1;
  auto* directDraw = static_cast<IDirectDraw7*>(object);
  const DWORD capabilities[4] = {
      DDSCAPS_VIDEOMEMORY | DDSCAPS_PRIMARYSURFACE,
      DDSCAPS_LOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE | DDSCAPS_TEXTURE,
      DDSCAPS_LOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_TEXTURE,
      DDSCAPS_LOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN,
  };
  int64_t smallest = 0;
  // Totals are compared, not free amounts, so the answer does not depend on what is allocated at
  // the moment. Kinds that fail or report 0 are passed over.
  for (DWORD caps : capabilities) {
    DDSCAPS2 query{caps, 0, 0, 0};
    DWORD total = 0, free = 0;
    if (SUCCEEDED(directDraw->GetAvailableVidMem(&query, &total, &free)) && total != 0 &&
        (smallest == 0 || total < smallest)) {
      smallest = total;
    }
  }
  directDraw->Release();
  return smallest;
}

// The step grows with the size: 5 MB becomes 8, 20 MB becomes 32 and 100 MB becomes 128.
uint64_t roundedVideoMemory(uint64_t bytes) {
  const uint64_t mb = 1 << 20;
  if (bytes == 0) return 0;
  if (bytes <= 16 * mb) return roundUp(bytes, 8 * mb);
  if (bytes <= 64 * mb) return roundUp(bytes, 32 * mb);
  return roundUp(bytes, 64 * mb);
}

}  // namespace

DX8DisplayDevice::DX8DisplayDevice(EventQueue* events, D3DDEVTYPE deviceType)
    : direct3D_(Direct3DCreate8(D3D_SDK_VERSION)), device_(nullptr), parameters_{}, adapter_(D3DADAPTER_DEFAULT),
      deviceType_(deviceType), behaviourFlags_(D3DCREATE_FPU_PRESERVE), hasSSE_(false), dithering_(true),
      featureKept_(true), clipping_(true), sixteenBitTextures_(false), alphaTextures_(false),
      renderTarget_(nullptr), shadowBuffer_(nullptr), pixelShaders_{}, currentPixelShader_(kNotSet), viewMatrix_(0), textureMatrix_(), shaderBits_(kNotSet),
      stageBits_{kNotSet, kNotSet, kNotSet}, specularBit_(kNotSet), blendKey_(0), alphaFunction_(kNotSet),
      alphaReference_(kNotSet), lightList_(nullptr), lightListChanges_(0), lightingOptions_(0),
      vertexSource_(nullptr), lightSlots_{}, palette_{}, lastSkinnedChanges_(kNotSet), matrixChanges_(0),
      uploadTime_(0), events_(events) {
  // Marks the cached stage states as unknown, so that the first setStageState for each one reaches
  // the device.
  std::fill(std::begin(stageStates_), std::end(stageStates_), kStageStateNotSet);
  D3DCAPS8 caps{};
  if (direct3D_ && SUCCEEDED(direct3D_->GetDeviceCaps(adapter_, deviceType_, &caps))) {
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
      behaviourFlags_ |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
      // Direct3D allows a pure device only together with hardware vertex processing, hence the
      // nesting.
      if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) behaviourFlags_ |= D3DCREATE_PUREDEVICE;
    } else {
      behaviourFlags_ |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }
  }
  // Read off the type of the running maths manager rather than asked of the processor.
  hasSSE_ = dynamic_cast<JFastMaths::IntelSSEMathsManager*>(JFastMaths::MathsManager::theMathsManager()) != nullptr;
  textureMatrix_.setIdentity();
}

DX8DisplayDevice::~DX8DisplayDevice() {
  if (device_) device_->Release();
  if (direct3D_) direct3D_->Release();
  pool_.clear();
  events_ = nullptr;
}

// The event queue is let go before the resources. The Direct3D objects themselves live on until
// the destructor.
void DX8DisplayDevice::close() {
  events_ = nullptr;
  releaseResources();
}

// Passes on the target's result: true from a back buffer means the device was reset and its
// resources were released. The caches are cleared before setDefaults because setShaderStates and
// setShaderStageStates send only what differs from them; with old entries in place, defaults would
// be skipped on a device that had lost its states.
bool DX8DisplayDevice::present() {
  if (!device_ || !renderTarget_) return false;
  const bool reset = renderTarget_->present();
  shaderBits_ = kNotSet;
  std::fill(std::begin(stageBits_), std::end(stageBits_), kNotSet);
  specularBit_ = kNotSet;
  alphaFunction_ = kNotSet;
  alphaReference_ = kNotSet;
  blendKey_ = 0;
  currentPixelShader_ = kNotSet;
  vertexSource_ = nullptr;
  lightingOptions_ = 0;
  uploadTime_ = 0;
  setDefaults();
  return reset;
}

bool DX8DisplayDevice::feature(unsigned int which) const {
  switch (which) {
    case kFeatureKept: return featureKept_;
    case kDithering: return dithering_;
    case kClipping: return clipping_;
    case kSixteenBitTextures: return sixteenBitTextures_;
  }
  return false;
}

// Only the flag changes here: dithering and clipping reach Direct3D at the next setDefaults, which
// follows the next present. An unknown value is ignored, and the result is 0 in every case.
unsigned int DX8DisplayDevice::enable(unsigned int which) {
  switch (which) {
    case kFeatureKept: featureKept_ = true; break;
    case kDithering: dithering_ = true; break;
    case kClipping: clipping_ = true; break;
    case kSixteenBitTextures: sixteenBitTextures_ = true; break;
  }
  return 0;
}

unsigned int DX8DisplayDevice::disable(unsigned int which) {
  switch (which) {
    case kFeatureKept: featureKept_ = false; break;
    case kDithering: dithering_ = false; break;
    case kClipping: clipping_ = false; break;
    case kSixteenBitTextures: sixteenBitTextures_ = false; break;
  }
  return 0;
}

// The buffer's constructor writes its size and formats into parameters_, so this comes before the
// setBuffer call that creates the device.
DisplayBuffer* DX8DisplayDevice::createBackBuffer(WindowInfo* window, const char* name, unsigned int width,
                                                  unsigned int height, unsigned int depth, bool fullScreen,
                                                  Utils::Ref<DisplayBuffer>& out) {
  out = new DX8BackBuffer(this, window, name, width, height, depth, fullScreen);
  return out.get();
}

DisplayBuffer* DX8DisplayDevice::createTextureBuffer(unsigned int width, unsigned int height, Image::Format* format,
                                                     Utils::Ref<DisplayBuffer>& out) {
  out = new DX8TextureBuffer(this, width, height, format);
  return out.get();
}

// Leaves out null when the adapter cannot use D24S8 as a depth texture with the back buffer's
// format. That format is read from parameters_, so a back buffer has to be created first.
DisplayBuffer* DX8DisplayDevice::createShadowBuffer(unsigned int width, unsigned int height,
                                                    Utils::Ref<DisplayBuffer>& out) {
  out = nullptr;
  if (direct3D_ && direct3D_->CheckDeviceFormat(adapter_, deviceType_, parameters_.BackBufferFormat,
                                                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8) == S_OK) {
    out = new DX8ShadowBufferV1(this, width, height);
  }
  return out.get();
}

// Textures keep their levels in surfaces of the Direct3D device: none can be made before it exists.
DisplayTexture* DX8DisplayDevice::createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose,
                                                Utils::Ref<DisplayTexture>& out) {
  out = nullptr;
  if (device_) out = new DX8Texture(this, levels, format, purpose);
  return out.get();
}

SimpleShader* DX8DisplayDevice::createShader(SimpleShader** out) {
  auto* shader = new DX8Shader(this);
  if (out) *out = shader;
  return shader;
}

void DX8DisplayDevice::createVertexArray(unsigned int format, unsigned int count, Utils::Ref<SimpleVertexArray>& out) {
  out = new DX8VertexArray(this, format, count, false, false);
}

SimpleModel* DX8DisplayDevice::createModel(Utils::Ref<SimpleVertexArray> vertices, const unsigned short* indices,
                                           unsigned int type, unsigned int count, SimpleModel** out) {
  auto* model = new DX8Model(vertices, indices, type, count, this);
  if (out) *out = model;
  return model;
}

// Particles have a model class of their own, and format is not used for them.
SimpleDynamicModel* DX8DisplayDevice::createDynamicModel(unsigned int type, unsigned int format,
                                                         SimpleDynamicModel** out) {
  SimpleDynamicModel* model = type == kParticles ? static_cast<SimpleDynamicModel*>(new DX8DynamicParticleModel(this))
                                                 : new DX8DynamicModel(type, format, this);
  if (out) *out = model;
  return model;
}

// The first successful call creates the Direct3D device, with the buffer's window as its focus
// window; later calls only activate the new target. When CreateDevice fails, device_ stays null
// and the next call tries again. An object that is not a DX8Buffer leaves no render target, and
// present then does nothing.
void DX8DisplayDevice::setBuffer(DisplayBuffer* buffer) {
  renderTarget_ = dynamic_cast<DX8Buffer*>(buffer);
  if (!renderTarget_) return;
  if (device_) {
    renderTarget_->activate();
    return;
  }
  if (!direct3D_) return;
  if (check(direct3D_->CreateDevice(adapter_, deviceType_, renderTarget_->windowHandle(), behaviourFlags_,
                                    &parameters_, &device_),
            "setBuffer")) {
    device_ = nullptr;
    return;
  }
  // Comes straight after creation because a back buffer fetches its surfaces, opens the scene and
  // makes the pixel shaders here, all of which need device_.
  renderTarget_->restore();
  alphaTextures_ = direct3D_->CheckDeviceFormat(adapter_, deviceType_, parameters_.BackBufferFormat, 0,
                                                D3DRTYPE_TEXTURE, D3DFMT_A8) >= 0;
  setDefaults();
  textureCache_.setBudget(textureMemoryBudget());
}

// Binds the shadow map to stage 0 with its projection, or unbinds it when shadow is null. The
// stage's transform is shared with the texture matrix, so unbinding sends the matrix that
// setMatrix kept back; otherwise ordinary textures would still be projected from the light. With
// nothing bound, the transform is left alone and only the texture is cleared.
unsigned int DX8DisplayDevice::setShadowBuffer(DisplayBuffer* shadow, unsigned int, unsigned short matrix) {
  if (!shadow) {
    const bool wasBound = shadowBuffer_ != nullptr;
    if (wasBound) static_cast<ManagedTexture*>(shadowBuffer_)->deactivate(0);
    shadowBuffer_ = nullptr;
    if (device_) check(device_->SetTexture(0, nullptr), "setShadowBuffer");
    if (wasBound) sendTextureMatrix("setShadowBuffer");
    return 0;
  }
  auto* buffer = dynamic_cast<DX8ShadowBuffer*>(shadow);
  if (!buffer) return Utils::raiseError(kNotAShadowBuffer);
  shadowBuffer_ = buffer;
  static_cast<ManagedTexture*>(buffer)->activate(0, 0);
  // Camera space to the light's clip space, then to the map's coordinates and depth range.
  const float* light = JFastMaths::MathsManager::theMathsManager()->matrixAt(matrix);
  const Maths::Matrix4f bias = DX8ShadowBuffer::biasMatrix();
  D3DMATRIX product;
  // Points are row vectors and meet the light's matrix first, so each element is a row of light
  // times a column of bias.
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column) {
      float sum = 0;
      for (unsigned int k = 0; k < 4; ++k) sum += light[row * 4 + k] * bias[k][column];
      product.m[row][column] = sum;
    }
  }
  if (device_) check(device_->SetTransform(D3DTS_TEXTURE0, &product), "setShadowBuffer");
  return 0;
}

// Drops the pointer without a call into the buffer. If a destroyed buffer stayed here, the next
// setShadowBuffer with null would call deactivate on it.
void DX8DisplayDevice::forgetShadowBuffer(DX8ShadowBuffer* buffer) {
  if (shadowBuffer_ == buffer) shadowBuffer_ = nullptr;
}

// Can be called at every restore: existing handles are kept, and only those that releaseResources
// zeroed or that failed earlier are created. The current shader is marked unknown so that the next
// request is sent.
void DX8DisplayDevice::createPixelShaders() {
  if (!device_) return;
  for (unsigned int index = 0; index < kBuiltInPixelShaders; ++index) {
    if (pixelShaders_[index]) continue;
    DWORD handle = 0;
    if (check(device_->CreatePixelShader(builtInPixelShader(index), &handle), "CreatePixelShader")) handle = 0;
    pixelShaders_[index] = handle;
  }
  currentPixelShader_ = kNotSet;
}

// When the shader is not available, drawing falls back to handle 0, the fixed-function pipeline.
// The request counter also counts requests that are skipped, and goes up twice on this fallback.
void DX8DisplayDevice::setPixelShader(unsigned int index) {
  ++stateRequests_;
  if (!hasPixelShader(index)) {
    clearPixelShader();
    return;
  }
  if (!device_ || currentPixelShader_ == pixelShaders_[index]) return;
  check(device_->SetPixelShader(pixelShaders_[index]), "setPixelShader");
  currentPixelShader_ = pixelShaders_[index];
}

void DX8DisplayDevice::clearPixelShader() {
  ++stateRequests_;
  if (!device_ || currentPixelShader_ == 0) return;
  check(device_->SetPixelShader(0), "clearPixelShader");
  currentPixelShader_ = 0;
}

void DX8DisplayDevice::setCoordinateSystem(unsigned int flag) {
  if (!device_) return;
  check(device_->SetRenderState(D3DRS_CULLMODE, flag ? D3DCULL_CW : D3DCULL_CCW), "setCoordinateSystem");
}

// Copies the 16 floats behind the handle, so the rewriting of a texture matrix below does not
// touch the maths manager's copy. A type other than model, view or texture is sent as the
// projection. The change count goes up on each call, even for the same handle, since the elements
// behind it may differ.
void DX8DisplayDevice::setMatrix(unsigned short handle, MatrixType type) {
  ++matrixChanges_;
  if (type == kViewMatrix) {
    viewMatrix_ = handle;
    hasViewMatrix_ = true;
  }
  const float* elements = JFastMaths::MathsManager::theMathsManager()->matrixAt(handle);
  D3DMATRIX matrix;
  std::copy(elements, elements + 16, &matrix.m[0][0]);
  D3DTRANSFORMSTATETYPE state = D3DTS_PROJECTION;
  if (type == kModelMatrix) state = D3DTS_WORLD;
  if (type == kViewMatrix) state = D3DTS_VIEW;
  // With no scaling and a translation of (0.5, 0.25), the coordinates (0.1, 0.2) become 0.1 + 1 *
  // 0.5 = 0.6 and 0.2 + 1 * 0.25 = 0.45.
  if (type == kTextureMatrix) {
    // Two-component coordinates meet row 2 with their implied third component of 1: the translation goes
    // there.
    matrix.m[2][0] = matrix.m[3][0];
    matrix.m[2][1] = matrix.m[3][1];
    matrix.m[2][2] = 1.0f;
    // Kept whether or not it is sent now, because sendTextureMatrix needs it when a shadow buffer
    // is unbound.
    for (unsigned int row = 0; row < 4; ++row) {
      textureMatrix_[row] = Maths::Vec4<float>(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2], matrix.m[row][3]);
    }
    // While a shadow buffer is bound, stage 0's transform is the map's projection: the texture matrix reaches
    // the stage when the buffer is unbound.
    if (shadowBuffer_) return;
    state = D3DTS_TEXTURE0;
  }
  if (device_) check(device_->SetTransform(state, &matrix), "setMatrix");
}

void DX8DisplayDevice::sendTextureMatrix(const char* operation) {
  if (!device_) return;
  D3DMATRIX matrix;
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column) matrix.m[row][column] = textureMatrix_[row][column];
  }
  check(device_->SetTransform(D3DTS_TEXTURE0, &matrix), operation);
}

// Records the handle and sends nothing to Direct3D, since vertices with blend values are skinned
// on the processor.
void DX8DisplayDevice::setPaletteMatrix(unsigned char index, unsigned short handle) {
  ++matrixChanges_;
  palette_[index] = handle;
}

// Whole pixels, halves to even.
void DX8DisplayDevice::setViewport(const Maths::Box2<float>& box) {
  if (!device_) return;
  // The origin is held at 0 or above because converting a negative float to DWORD is undefined.
  // The size is rounded from the difference of the edges, not from the rounded edges, and is at
  // least 1: 10.4 to 20.8 starts at 10 and is 10 wide, although 20.8 alone would round to 21.
  const float x = std::max(std::nearbyint(box.x0), 0.0f);
  const float y = std::max(std::nearbyint(box.y0), 0.0f);
  const D3DVIEWPORT8 viewport = {static_cast<DWORD>(x), static_cast<DWORD>(y),
                                 static_cast<DWORD>(std::max(std::nearbyint(box.x1 - box.x0), 1.0f)),
                                 static_cast<DWORD>(std::max(std::nearbyint(box.y1 - box.y0), 1.0f)), 0.0f, 1.0f};
  check(device_->SetViewport(&viewport), "setViewport");
}

void DX8DisplayDevice::createLight(LightType type, SimpleLight** out) {
  auto* light = new DX8Light(this, type);
  if (out) *out = light;
}

void DX8DisplayDevice::createLightList(SimpleLightList** out) {
  auto* list = new DX8LightList(this);
  if (out) *out = list;
}

void DX8DisplayDevice::createMaterial(SimpleMaterial** out) {
  auto* material = new DX8Material;
  if (out) *out = material;
}

void DX8DisplayDevice::setAmbient(const Maths::Color4b& color) {
  if (device_) check(device_->SetRenderState(D3DRS_AMBIENT, color.value()), "setAmbient");
}

// Sends the whole table on any change of options and nothing when they are the same. A colour
// comes from the vertex if its bit is set, else from the material: with kDiffuseFromVertex alone,
// diffuse reads COLOR1, the other three colours read the material, and local viewer, normal
// scaling and fog are off.
void DX8DisplayDevice::setLightingOptions(unsigned int options) {
  if (!device_ || options == lightingOptions_) return;
  auto source = [options](unsigned int bit, D3DMATERIALCOLORSOURCE fromVertex) {
    return (options & bit) ? fromVertex : D3DMCS_MATERIAL;
  };
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_DIFFUSEMATERIALSOURCE, source(kDiffuseFromVertex, D3DMCS_COLOR1)},
      {D3DRS_AMBIENTMATERIALSOURCE, source(kAmbientFromVertex, D3DMCS_COLOR1)},
      {D3DRS_EMISSIVEMATERIALSOURCE, source(kEmissiveFromVertex, D3DMCS_COLOR1)},
      {D3DRS_SPECULARMATERIALSOURCE, source(kSpecularFromVertex, D3DMCS_COLOR2)},
      {D3DRS_LOCALVIEWER, (options & kLocalViewer) ? TRUE : FALSE},
      {D3DRS_NORMALIZENORMALS, (options & kNormalizeNormals) ? TRUE : FALSE},
      {D3DRS_FOGENABLE, (options & kFogOn) ? TRUE : FALSE},
  };
  for (const auto& [state, value] : states) check(device_->SetRenderState(state, value), "setLightingOptions");
  lightingOptions_ = options;
}

// The mask removes the alpha byte and leaves red, green and blue.
void DX8DisplayDevice::setFogColor(const Maths::Color4b& color) {
  if (device_) check(device_->SetRenderState(D3DRS_FOGCOLOR, color.value() & 0xFFFFFFu), "setFogColor");
}

void DX8DisplayDevice::setFogStart(float distance) {
  if (device_) check(device_->SetRenderState(D3DRS_FOGSTART, bitsOf(distance)), "setFogStart");
}

void DX8DisplayDevice::setFogEnd(float distance) {
  if (device_) check(device_->SetRenderState(D3DRS_FOGEND, bitsOf(distance)), "setFogEnd");
}

// Returns true on failure, so callers put the error path inside if (check(...)). Everything except
// S_OK counts as failure, other success codes included.
bool DX8DisplayDevice::check(HRESULT result, const char* operation) {
  if (result == S_OK) return false;
  Utils::Log::theLog()->print(Utils::MessageClass::Error, renderCategory(), -3, kErrorSource, __LINE__, " in %s: %s",
                              operation, DXGetErrorString8(result));
  return true;
}

// The cache has one row of kinds per stage: stage 1, kind 2 is entry 1 * 9 + 2 = 11. Stages past
// kCachedStages are sent on every call, and an unknown kind is ignored. Setting one of these kinds
// on the device directly would leave its entry out of date.
void DX8DisplayDevice::setStageState(unsigned int stage, unsigned int kind, uint32_t value) {
  ++stateRequests_;
  if (!device_ || kind >= kStageStateKinds) return;
  if (stage < kCachedStages) {
    uint64_t& cached = stageStates_[stage * kStageStateKinds + kind];
    if (cached == value) return;
    cached = value;
  }
  check(device_->SetTextureStageState(stage, kCachedKinds[kind], value), "setStageState");
}

// Bit 1 is the depth test, bit 2 is depth writing and stencil together, and higher bits are
// ignored. The result tells whether anything was sent. Going from bits 1 to bits 2 gives off = 1
// and on = 2: the depth test goes off, depth writing and stencil go on.
bool DX8DisplayDevice::setShaderStates(uint32_t bits, uint32_t alphaFunction, uint32_t alphaReference) {
  ++stateRequests_;
  if (!device_) return false;
  bool changed = false;
  auto set = [&](D3DRENDERSTATETYPE state, DWORD value) {
    check(device_->SetRenderState(state, value), "setShaderStates");
    changed = true;
  };
  // Bits not yet set differ from every value.
  const uint32_t kShaderBits = 3;
  // While shaderBits_ is kNotSet, off and on together cover both bits, so each state is sent once:
  // bits of 1 give off = 2 and on = 1.
  const uint32_t off = (shaderBits_ == kNotSet ? ~bits : shaderBits_ & ~bits) & kShaderBits;
  const uint32_t on = (shaderBits_ == kNotSet ? bits : bits & ~shaderBits_) & kShaderBits;
  if (off & 2) {
    set(D3DRS_ZWRITEENABLE, FALSE);
    set(D3DRS_STENCILENABLE, FALSE);
  }
  if (off & 1) set(D3DRS_ZENABLE, FALSE);
  if (on & 2) {
    set(D3DRS_ZWRITEENABLE, TRUE);
    set(D3DRS_STENCILENABLE, TRUE);
  }
  if (on & 1) set(D3DRS_ZENABLE, TRUE);
  shaderBits_ = bits & kShaderBits;
  if (alphaFunction != alphaFunction_) {
    set(D3DRS_ALPHAFUNC, alphaFunction);
    alphaFunction_ = alphaFunction;
  }
  if (alphaReference != alphaReference_) {
    set(D3DRS_ALPHAREF, alphaReference);
    alphaReference_ = alphaReference;
  }
  return changed;
}

// Bits 1, 4 and 8 belong to the stage, while bit 2, specular, belongs to the whole device and so
// has its own cache. Going from 5 to 12 gives off = 5 & ~12 = 1 and on = 12 & ~5 = 8; bit 4 is
// left alone. A stage past the cache counts as unknown, so its bits are sent on every call and the
// result is true.
bool DX8DisplayDevice::setShaderStageStates(uint32_t bits, unsigned int stage) {
  ++stateRequests_;
  if (!device_) return false;
  const uint32_t kStageBits = 0xD;
  const uint32_t previous = stage < kCachedStages ? stageBits_[stage] : kNotSet;
  const uint32_t off = (previous == kNotSet ? ~bits : previous & ~bits) & kStageBits;
  const uint32_t on = (previous == kNotSet ? bits : bits & ~previous) & kStageBits;
  const uint32_t specular = bits & 2;
  const bool specularChanges = specularBit_ != specular;
  auto stageState = [&](D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    check(device_->SetTextureStageState(stage, type, value), "setShaderStageStates");
  };
  // Bit 1 chooses the second colour argument: the diffuse colour when on, the constant texture
  // factor when off. setDefaults puts that factor at 0.
  if (off & 1) stageState(D3DTSS_COLORARG2, D3DTA_TFACTOR);
  if (specularChanges && !specular) {
    check(device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE), "setShaderStageStates");
  }
  // The transform flag is one of the cached kinds, so it goes through setStageState to keep that
  // cache right. The colour argument and alpha operation are not in it and are sent directly.
  if (off & 4) setStageState(stage, kTextureTransformKind, D3DTTFF_DISABLE);
  if (off & 8) stageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  if (on & 1) stageState(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  if (specularChanges && specular) {
    check(device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE), "setShaderStageStates");
  }
  if (on & 4) setStageState(stage, kTextureTransformKind, D3DTTFF_COUNT2);
  if (on & 8) stageState(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  if (stage < kCachedStages) stageBits_[stage] = bits & kStageBits;
  specularBit_ = specular;
  return off != 0 || on != 0 || specularChanges;
}

// Only records the key and tells the caller whether it differs from the last one. present puts the
// key back to 0, so a key of 0 right after it reports no change.
bool DX8DisplayDevice::setBlendKey(uint32_t key) {
  ++stateRequests_;
  if (key == blendKey_) return false;
  blendKey_ = key;
  return true;
}

// When ownObject finds no DX8Material, the material set earlier stays in force; the light list is
// handled either way.
void DX8DisplayDevice::setStates(SimpleMaterial* material, SimpleLightList* lights) {
  if (auto* ours = ownObject<DX8Material>(material); ours && device_) {
    check(device_->SetMaterial(&ours->direct3D()), "setStates");
  }
  setLightList(lights);
}

// A list that is already set is applied again only when its change count has moved, and it is
// switched off first in that case too. Direct3D's lighting itself is switched only between having
// a list and having none.
void DX8DisplayDevice::setLightList(SimpleLightList* lights) {
  ++stateRequests_;
  auto* list = ownObject<DX8LightList>(lights);
  if (!device_ || (list == lightList_ && (!list || list->changeCount() == lightListChanges_))) return;
  if (lightList_) lightList_->switchOff();
  if (list) {
    if (!lightList_) check(device_->SetRenderState(D3DRS_LIGHTING, TRUE), "setLightList");
    list->apply();
    lightListChanges_ = list->changeCount();
  } else if (lightList_) {
    check(device_->SetRenderState(D3DRS_LIGHTING, FALSE), "setLightList");
  }
  lightList_ = list;
}

// Compares pointers only. present forgets the source, so the first request of the next frame
// activates its array again.
void DX8DisplayDevice::setVertexSource(SimpleVertexArray* vertices) {
  ++stateRequests_;
  if (vertices == vertexSource_) return;
  if (auto* array = ownObject<DX8VertexArray>(vertices)) array->activate();
  vertexSource_ = vertices;
}

// Takes the lowest free index of 8 * 32 = 256, or returns -1 when all are in use. With word 0 full
// and word 1 equal to 5 (bits 0 and 2), bit 1 is free and the index is 1 * 32 + 1 = 33.
int DX8DisplayDevice::allocLightIndex() {
  for (int word = 0; word < 8; ++word) {
    if (lightSlots_[word] == 0xFFFFFFFFu) continue;
    for (int bit = 0; bit < 32; ++bit) {
      if (!(lightSlots_[word] & (1u << bit))) {
        lightSlots_[word] |= 1u << bit;
        return word * 32 + bit;
      }
    }
  }
  return -1;
}

// The range check lets the -1 of a failed allocLightIndex pass without effect.
void DX8DisplayDevice::freeLightIndex(int index) {
  if (index >= 0 && index < 256) lightSlots_[index / 32] &= ~(1u << (index % 32));
}

// Has to run before each Reset, which fails while default-pool memory is still held. The device
// itself stays, and the zeroed shader handles make createPixelShaders build the shaders again.
void DX8DisplayDevice::releaseResources() {
  textureCache_.releaseAll();
  // Walks a copy, because a release that calls removeFromPool would invalidate the iterators of
  // pool_ itself.
  for (PoolManaged* resource : std::vector<PoolManaged*>(pool_)) resource->release();
  for (DWORD& handle : pixelShaders_) {
    if (handle && device_) check(device_->DeletePixelShader(handle), "releaseResources");
    handle = 0;
  }
  currentPixelShader_ = kNotSet;
}

void DX8DisplayDevice::removeFromPool(PoolManaged* resource) {
  auto found = std::find(pool_.begin(), pool_.end(), resource);
  if (found != pool_.end()) pool_.erase(found);
}

// The smaller of 22 percent of physical memory and the rounded video memory, or the first alone
// when DirectDraw gives no answer. With 500 MB of memory, (500 + 15) & ~15 = 512, a share of about
// 113 MB; 60 MB of video memory rounds to 64, so the budget is 64 MB.
uint32_t DX8DisplayDevice::textureMemoryBudget() {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  // Whole megabytes, rounded up to a multiple of 16, in 64 bits and capped: hosts of 4 GiB and more count as
  // 4080 MB rather than wrapping to nothing.
  const uint64_t megabytes =
      std::min<uint64_t>(((static_cast<uint64_t>(status.dwTotalPhys) + 0xFFFFFF) >> 20) & ~uint64_t{0xF},
                         kPhysicalCapMegabytes);
  const float share = 0.22f * static_cast<float>(megabytes << 20);
  const uint32_t physical = static_cast<uint32_t>(share);
  const int64_t video = videoMemory();
  if (video < 0) return physical;
  return static_cast<uint32_t>(std::min<uint64_t>(physical, roundedVideoMemory(static_cast<uint64_t>(video))));
}

// The stencil enable in the table does not last when the shader bits are still unknown:
// setShaderStates with bits 0 turns stencil off until bit 2 is asked for. The stencil function,
// operation and mask stay as set here.
void DX8DisplayDevice::setDefaults() {
  if (!device_) return;
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_ALPHATESTENABLE, TRUE},
      {D3DRS_DITHERENABLE, dithering_ ? TRUE : FALSE},
      {D3DRS_CLIPPING, clipping_ ? TRUE : FALSE},
      {D3DRS_TEXTUREFACTOR, 0},
      {D3DRS_STENCILENABLE, TRUE},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILPASS, D3DSTENCILOP_ZERO},
      {D3DRS_STENCILWRITEMASK, 255},
      {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR},
  };
  for (const auto& [state, value] : states) check(device_->SetRenderState(state, value), "setDefaults");
  setShaderStates(0, D3DCMP_ALWAYS, 0);
  setShaderStageStates(0, 0);
  setLightList(nullptr);
  // Needed as well as setLightList, which returns early when no list was set, while a new or reset
  // Direct3D device starts with lighting on.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Done last so that the entry written by setShaderStageStates above is forgotten too, and the
  // next request for each cached kind is sent.
  std::fill(std::begin(stageStates_), std::end(stageStates_), kStageStateNotSet);
}

}  // namespace Draw
