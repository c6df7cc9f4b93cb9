/*
 * Carries out Direct3D 8 device calls on the window's OpenGL context. Most Set calls only store
 * platform state, and draw turns it into GL state: target, transforms, lighting, pixel shader or
 * texture stages, then vertex arrays. Records of what GL was last given let a draw skip unchanged
 * state, so code that changes GL behind them must correct them. The interface's methods begin with
 * enter, which records the call and may fail it. Pictures are stored with the top row first and
 * are turned over only when copyToWindow puts them in a window.
 */
#include "device.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "gl_translate.h"
#include "lighting.h"
#include "oswin32/window_record.h"
#include "texture.h"
#include "vertex_layout.h"

namespace D3D8Layer {

namespace {

const D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// For row vectors the product applies a first and b second: multiply(world, view) takes a model
// point to camera space. The result goes to glLoadMatrixf without transposing, because a
// row-vector matrix stored by rows has the same layout as GL's column-vector matrix stored by
// columns.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX product{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      product.m[row][column] = sum;
    }
  }
  return product;
}

// From the platform's clip space to GL's, for row vectors: y turns over (rows are stored from the top), depth
// 0..1 becomes -1..1, and the picture moves half a pixel so that pixel centres lie on whole coordinates.
D3DMATRIX clipSpaceFix(float width, float height) {
  // The last row is scaled by w, so the shift survives the perspective divide. Clip space spans 2
  // across the width, hence 1 / width is half a pixel: at width 640, x = 0 moves to 1/640, which
  // is 320.5 in the viewport. A depth of 0.5 becomes 2 x 0.5 - 1 = 0.
  return {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 2, 0}, {1.0f / width, 1.0f / height, -1, 1}}};
}

// The device made last while it lives, for the tests that read back what a program drew.
Device* theNewestDevice = nullptr;

// A byte offset into the bound buffer object, as GL's array calls take it.
const void* offsetPointer(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

void enableIf(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// The software rasteriser allocates and frees large blocks at every draw. With the C library's default
// trim threshold the freed top of the heap goes back to the system each time and the next draw faults it in
// again, which costs a small model's draw ten times what drawing it does: the heap keeps up to 64 MB on top.
void keepHeapTop() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
}

}  // namespace

Device* Device::create(IDirect3D8* owner, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                       const D3DCAPS8& caps, HRESULT& result) {
  // The constructor issues GL calls, so the window's context must be current before it runs. A
  // null window is reported as an invalid call, a context that cannot be made current as an
  // unavailable device.
  if (!window || !window->makeCurrent()) {
    result = window ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
    return nullptr;
  }
  keepHeapTop();
  result = S_OK;
  return new Device(owner, window, parameters, caps);
}

Device::Device(IDirect3D8* owner, WindowRecord* window, const D3DPRESENT_PARAMETERS& parameters,
               const D3DCAPS8& caps)
    : owner_(owner), window_(window), link_(std::make_shared<DeviceLink>()), parameters_(parameters), caps_(caps),
      offscreen_(0), readback_(0), attachedColor_(nullptr), attachedDepth_(nullptr), nextPixelShader_(1),
      pixelShader_(0), whiteTexture_(0), colorSurface_(nullptr), depthSurface_(nullptr), inScene_(false),
      lost_(false), lostChecks_(0), renderStates_{}, stageStates_{}, world_(kIdentity), view_(kIdentity),
      projection_(kIdentity), textureMatrices_{}, viewport_{}, material_{}, vertexShader_(0), streamStride_(0),
      baseVertexIndex_(0), glTextureMatrices_{}, knownTextureMatrices_(0), glCombiners_{}, knownCombiners_(0),
      enabledTextureUnits_((1u << D3D_TEXTURE_STAGES) - 1) {
  owner_->AddRef();
  window_->retain();
  // The link is the state the device shares with its surfaces, textures and buffers, each of which
  // is given it when made. It holds the current bindings as plain pointers.
  link_->device = this;
  link_->recorder = &recorder_;
  theNewestDevice = this;
  // A size of 0 means the window's client size. The lower bound of 1 matters because the default
  // viewport takes this size and clipSpaceFix divides by it.
  if (parameters_.BackBufferWidth == 0 || parameters_.BackBufferHeight == 0) {
    int32_t width = 0, height = 0;
    window_->clientSize(width, height);
    parameters_.BackBufferWidth = static_cast<UINT>(std::max(width, 1));
    parameters_.BackBufferHeight = static_cast<UINT>(std::max(height, 1));
  }
  const GLubyte white[4] = {255, 255, 255, 255};
  // One white texel stands in for the texture of an empty stage, so modulating by it changes
  // nothing. The filters must be set because GL's default minification reads mip levels, and
  // without them this single-level texture would count as incomplete.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glossStage_ = std::make_unique<GlossStage>();
  glGenFramebuffers(1, &offscreen_);
  glGenFramebuffers(1, &readback_);
  // The defaults must be stored before applyAllStates sends them to GL, and resetHeldState must
  // set the active-unit records before resetClientArrays and disableTextureUnitsFrom rely on them.
  // The constructor marks all texture units as on, so that the last of these really turns each one
  // off.
  createSwapChain();
  setDefaultStates();
  applyAllStates();
  resetHeldState();
  resetClientArrays();
  disableTextureUnitsFrom(0);
  setCursorWindow(window_);
}

Device::~Device() {
  if (theNewestDevice == this) theNewestDevice = nullptr;
  // GL names can be deleted only with their context current. The program in use is unbound before
  // the shaders go, and the collected names are deleted late, so that any name added by a release
  // above is still caught.
  makeCurrent();
  glUseProgram(0);
  resetClientArrays();
  pixelShaders_.clear();
  destroySwapChain();
  glDeleteFramebuffers(1, &offscreen_);
  glDeleteFramebuffers(1, &readback_);
  glDeleteTextures(1, &whiteTexture_);
  glossStage_.reset();
  deleteUnusedNames();
  // Whoever still shares the link must no longer reach this device, its recorder or its bindings.
  link_->device = nullptr;
  link_->recorder = nullptr;
  link_->streamSource = nullptr;
  link_->indices = nullptr;
  link_->colorTarget = nullptr;
  link_->depthTarget = nullptr;
  std::fill(std::begin(link_->textures), std::end(link_->textures), nullptr);
  forgetCursorWindow(window_);
  window_->releaseRecord();
  owner_->Release();
}

// Every call drops the mark that the window already holds the picture, since a call between
// EndScene and Present may change what is to be shown. The call is recorded before a failure is
// looked up and before the caller checks its arguments, so refused calls are in the record too.
// S_OK lets the caller go on; another result is returned as it is.
HRESULT Device::enter(const char* name, std::initializer_list<uint32_t> arguments) {
  windowCopied_ = false;
  if (recording()) recorder_.record({name, arguments});
  HRESULT injected;
  return takeInjectedFailure(name, injected) ? injected : S_OK;
}

bool Device::makeCurrent() { return window_->makeCurrent(); }

// Deletes the GL names collected in the link; the caller must have made the context current, as
// draw does. The lists are emptied at once because GL may hand a deleted number out again, and a
// second delete would then hit a live object.
void Device::deleteUnusedNames() {
  for (uint32_t name : link_->unusedTextureNames) glDeleteTextures(1, &name);
  for (uint32_t name : link_->unusedRenderbufferNames) glDeleteRenderbuffers(1, &name);
  for (uint32_t name : link_->unusedBufferNames) glDeleteBuffers(1, &name);
  link_->unusedTextureNames.clear();
  link_->unusedRenderbufferNames.clear();
  link_->unusedBufferNames.clear();
}

void Device::lose(int lostChecks) {
  lost_ = true;
  lostChecks_ = lostChecks;
}

void Device::createSwapChain() {
  const GLsizei width = static_cast<GLsizei>(parameters_.BackBufferWidth);
  const GLsizei height = static_cast<GLsizei>(parameters_.BackBufferHeight);
  auto makeColorTarget = [width, height](Framebuffer& target, GLenum format) {
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
  };
  // The back buffer is made second so that its framebuffer is still bound when the depth buffer is
  // attached below. The front buffer keeps the last presented picture for GetFrontBuffer.
  makeColorTarget(front_, GL_RGBA8);
  makeColorTarget(back_, glColorFormat(parameters_.BackBufferFormat));
  colorSurface_ =
      new Surface(link_, Surface::Kind::kBackBuffer, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                  parameters_.BackBufferFormat);
  if (parameters_.EnableAutoDepthStencil) {
    const GLenum format = glDepthFormat(parameters_.AutoDepthStencilFormat);
    glGenRenderbuffers(1, &back_.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, back_.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // A format with stencil goes to the combined attachment point. A depth-only format must go to
    // the depth point alone, as GL counts a framebuffer as incomplete when an image without
    // stencil is attached as stencil.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                            : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, back_.depthStencil);
    depthSurface_ = new Surface(link_, Surface::Kind::kDepthStencil, parameters_.BackBufferWidth,
                                parameters_.BackBufferHeight, parameters_.AutoDepthStencilFormat);
  }
  // A null colour target stands for the back buffer. The attached pair is set to match what was
  // just attached, so the first bindTarget need not attach the depth buffer again.
  link_->colorTarget = nullptr;
  link_->depthTarget = depthSurface_;
  attachedColor_ = nullptr;
  attachedDepth_ = depthSurface_;
}

void Device::destroySwapChain() {
  for (Framebuffer* target : {&back_, &front_}) {
    glDeleteFramebuffers(1, &target->framebuffer);
    glDeleteRenderbuffers(1, &target->color);
    if (target->depthStencil) glDeleteRenderbuffers(1, &target->depthStencil);
    *target = Framebuffer{};
  }
  // The device gives up its own references. Reset comes here only after swapChainInUse said no; in
  // the destructor, a surface that a program still holds lives on without the GL storage deleted
  // above.
  if (colorSurface_) colorSurface_->Release();
  if (depthSurface_) depthSurface_->Release();
  colorSurface_ = nullptr;
  depthSurface_ = nullptr;
  link_->colorTarget = nullptr;
  link_->depthTarget = nullptr;
}

bool Device::swapChainInUse() const {
  // The device itself holds one reference to each surface, so a count above one means that
  // somebody else still holds it.
  return (colorSurface_ && colorSurface_->references() > 1) || (depthSurface_ && depthSurface_->references() > 1);
}

void Device::setDefaultStates() {
  // Only our own records change here; GL follows when applyAllStates runs or a draw reads them.
  // The fill gives every state not named below the value 0. Floats are stored as their bits, so a
  // fog end of 1.0 is kept as 0x3F800000.
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0);
  DWORD* rs = renderStates_;
  rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = wordOf(1.0f);
  rs[D3DRS_FOGDENSITY] = wordOf(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_POINTSIZE] = wordOf(1.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = 1;
  for (DWORD stage = 0; stage < D3D_TEXTURE_STAGES; ++stage) {
    DWORD* ts = stageStates_[stage];
    std::fill(ts, ts + D3DTSS_COUNT, 0);
    // Only stage 0 starts on, and the first disabled stage ends the chain in prepareTextureStages,
    // so a fresh device draws texture 0 times the vertex colour.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    textureMatrices_[stage] = kIdentity;
  }
  world_ = view_ = projection_ = kIdentity;
  viewport_ = {0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
  material_ = D3DMATERIAL8{};
  lights_.clear();
  vertexShader_ = 0;
  streamStride_ = 0;
  baseVertexIndex_ = 0;
  link_->streamSource = nullptr;
  link_->indices = nullptr;
  std::fill(std::begin(link_->textures), std::end(link_->textures), nullptr);
}

void Device::applyAllStates() {
  for (DWORD state = 0; state < D3DRS_COUNT; ++state) applyRenderState(static_cast<D3DRENDERSTATETYPE>(state));
}

// GL lights nothing (the processor does), and holds none of the draws' transforms until a draw sets them.
void Device::resetHeldState() {
  glDisable(GL_LIGHTING);
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  // These records must agree with GL's own active units, as activeTexture and clientActiveTexture
  // skip the GL call when the number has not changed.
  activeUnit_ = clientActiveUnit_ = 0;
  heldTransforms_.known = false;
  colorSumKnown_ = false;
}

// GL takes some settings in groups, so a case reached by one member of a group reads the others
// from the stored states. A value must therefore be stored before it is applied, and the context
// must be current.
void Device::applyRenderState(D3DRENDERSTATETYPE state) {
  const DWORD* rs = renderStates_;
  const DWORD value = rs[state];
  switch (state) {
    case D3DRS_ZENABLE: enableIf(GL_DEPTH_TEST, value != D3DZB_FALSE); break;
    case D3DRS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case D3DRS_ZFUNC: glDepthFunc(glCompare(value)); break;
    case D3DRS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                       : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                    : GL_FILL);
      break;
    case D3DRS_SHADEMODE: glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH); break;
    case D3DRS_ALPHATESTENABLE: enableIf(GL_ALPHA_TEST, value != 0); break;
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
      glAlphaFunc(glCompare(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
      break;
    case D3DRS_ALPHABLENDENABLE: enableIf(GL_BLEND, value != 0); break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: glBlendFunc(glBlendFactor(rs[D3DRS_SRCBLEND]), glBlendFactor(rs[D3DRS_DESTBLEND])); break;
    case D3DRS_CULLMODE:
      // Rows are stored from the top, so GL sees every triangle turned over: a platform clockwise triangle is
      // counter-clockwise to GL.
      enableIf(GL_CULL_FACE, value != D3DCULL_NONE);
      glFrontFace(GL_CCW);
      // Culling clockwise triangles means culling GL's counter-clockwise ones, which are its front
      // faces under the GL_CCW setting above; the default D3DCULL_CCW removes the back faces.
      glCullFace(value == D3DCULL_CW ? GL_FRONT : GL_BACK);
      break;
    case D3DRS_DITHERENABLE: enableIf(GL_DITHER, value != 0); break;
    case D3DRS_STENCILENABLE: enableIf(GL_STENCIL_TEST, value != 0); break;
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
      glStencilFunc(glCompare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                    rs[D3DRS_STENCILMASK]);
      break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
      glStencilOp(glStencilOperation(rs[D3DRS_STENCILFAIL]), glStencilOperation(rs[D3DRS_STENCILZFAIL]),
                  glStencilOperation(rs[D3DRS_STENCILPASS]));
      break;
    case D3DRS_STENCILWRITEMASK: glStencilMask(value); break;
    case D3DRS_COLORWRITEENABLE:
      glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE: {
      // The table mode wins over the vertex mode when both are set. glFogMode picks by the same
      // rule and must keep in step, as pixel shaders take the mode from there while the fixed
      // pipeline uses what is set here.
      const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
      enableIf(GL_FOG, rs[D3DRS_FOGENABLE] && mode != D3DFOG_NONE);
      glFogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
      break;
    }
    case D3DRS_FOGSTART: glFogf(GL_FOG_START, floatOf(value)); break;
    case D3DRS_FOGEND: glFogf(GL_FOG_END, floatOf(value)); break;
    case D3DRS_FOGDENSITY: glFogf(GL_FOG_DENSITY, floatOf(value)); break;
    case D3DRS_FOGCOLOR: {
      float color[4];
      colorComponents(value, color);
      glFogfv(GL_FOG_COLOR, color);
      break;
    }
    // Smaller sizes are raised to 1, as GL rejects a size of 0 or less.
    case D3DRS_POINTSIZE: glPointSize(std::max(floatOf(value), 1.0f)); break;
    default: break;  // kept, and read when a draw needs them
  }
}

HRESULT Device::TestCooperativeLevel() {
  if (HRESULT injected = enter("TestCooperativeLevel", {})) return injected;
  if (!lost_) return S_OK;
  // With 2 checks to go the answers run lost, lost, not reset, and then not reset each time until
  // a Reset succeeds.
  if (lostChecks_ > 0) {
    --lostChecks_;
    return D3DERR_DEVICELOST;
  }
  return D3DERR_DEVICENOTRESET;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (HRESULT injected = enter("GetDeviceCaps", {wordOf(caps)})) return injected;
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return S_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (HRESULT injected = enter("GetDisplayMode", {wordOf(mode)})) return injected;
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = profile().displayMode;
  return S_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (HRESULT injected = enter("Reset", {wordOf(parameters)})) return injected;
  // Default-pool resources and the swap chain do not survive a reset, so the program must first
  // have released them. The refusal comes before anything is changed, and the old swap chain stays
  // as it was.
  if (!parameters || link_->defaultPoolResources > 0 || swapChainInUse()) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS next = *parameters;
  if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0) {
    int32_t width = 0, height = 0;
    window_->clientSize(width, height);
    next.BackBufferWidth = static_cast<UINT>(std::max(width, 1));
    next.BackBufferHeight = static_cast<UINT>(std::max(height, 1));
  }
  if (!makeCurrent()) return D3DERR_DEVICELOST;
  // The parameters are replaced before the swap chain is made again, because createSwapChain and
  // setDefaultStates read the new size and formats from them. The records of combiners and texture
  // matrices stay, since they describe the GL context, which is still the same one.
  parameters_ = next;
  destroySwapChain();
  createSwapChain();
  setDefaultStates();
  applyAllStates();
  resetHeldState();
  lost_ = false;
  inScene_ = false;
  return S_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* destination, HWND window, const void* dirty) {
  // Read before enter, which clears the mark: it is still set only when Present directly follows
  // the EndScene that copied the picture.
  const bool windowCopied = windowCopied_;
  if (HRESULT injected = enter("Present", {wordOf(source), wordOf(destination), wordOf(window), wordOf(dirty)})) {
    return injected;
  }
  if (lost_) return D3DERR_DEVICELOST;
  if (inScene_ || !makeCurrent()) return D3DERR_INVALIDCALL;
  const GLint width = static_cast<GLint>(parameters_.BackBufferWidth);
  const GLint height = static_cast<GLint>(parameters_.BackBufferHeight);
  glDisable(GL_SCISSOR_TEST);
  // The back buffer is copied, not exchanged, so its contents survive a present, and
  // GetFrontBuffer can read front_ even when the window is headless.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, front_.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (windowCopied || copyToWindow()) window_->swapBuffers();
  glBindFramebuffer(GL_FRAMEBUFFER, back_.framebuffer);
  return S_OK;
}

bool Device::copyToWindow() {
  if (window_->headless()) return false;
  const GLint width = static_cast<GLint>(parameters_.BackBufferWidth);
  const GLint height = static_cast<GLint>(parameters_.BackBufferHeight);
  int32_t windowWidth = 0, windowHeight = 0;
  window_->clientSize(windowWidth, windowHeight);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The destination's y runs from windowHeight down to 0, which turns the picture over: our row 0,
  // the top one, lands at the top of the window, where GL counts from the bottom. If the sizes
  // differ, the picture is stretched without smoothing.
  glBlitFramebuffer(0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, back_.framebuffer);
  return true;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8* destination) {
  if (HRESULT injected = enter("GetFrontBuffer", {wordOf(destination)})) return injected;
  auto* surface = dynamic_cast<Surface*>(destination);
  // The destination must be a plain image of exactly the back buffer's size, since no scaling or
  // conversion to another format is done here.
  if (!surface || surface->kind() != Surface::Kind::kImage || surface->format() != D3DFMT_A8R8G8B8 ||
      surface->width() != parameters_.BackBufferWidth || surface->height() != parameters_.BackBufferHeight ||
      !makeCurrent()) {
    return D3DERR_INVALIDCALL;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, front_.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The row length counts pixels, so a padded pitch is honoured: 4112 bytes give 1028 pixels for a
  // surface 1024 wide. It is put back to 0 afterwards because it belongs to the context, and any
  // later read would use it.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(surface->pitch() / 4));
  glReadPixels(0, 0, static_cast<GLsizei>(surface->width()), static_cast<GLsizei>(surface->height()), GL_BGRA,
               GL_UNSIGNED_BYTE, surface->pixels());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_.framebuffer);
  return S_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (HRESULT injected = enter("CreateImageSurface", {width, height, format, wordOf(surface)})) return injected;
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerPixel(format) == 0) {
    return D3DERR_INVALIDCALL;
  }
  *surface = new Surface(link_, Surface::Kind::kImage, width, height, format);
  return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) {
  if (HRESULT injected = enter("CreateDepthStencilSurface", {width, height, format, multiSample, wordOf(surface)})) {
    return injected;
  }
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const bool known = format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || !known || multiSample != D3DMULTISAMPLE_NONE ||
      !makeCurrent()) {
    return D3DERR_INVALIDCALL;
  }
  // This surface is given a renderbuffer of its own, unlike the automatic depth surface, whose
  // storage belongs to the swap chain.
  uint32_t renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, glDepthFormat(format), static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  *surface = new Surface(link_, Surface::Kind::kDepthStencil, width, height, format, renderbuffer);
  return S_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  if (HRESULT injected = enter("CreateTexture", {width, height, levels, usage, format, pool, wordOf(texture)})) {
    return injected;
  }
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const UINT fullChain = width && height ? Texture::fullChain(width, height) : 0;
  const bool renderTarget = usage & D3DUSAGE_RENDERTARGET;
  const bool depthStencil = usage & D3DUSAGE_DEPTHSTENCIL;
  // Targets have one level in the default pool.
  const bool formatFits = renderTarget   ? isTargetTextureFormat(format) && !depthStencil
                          : depthStencil ? isDepthTextureFormat(format)
                                         : bytesPerPixel(format) != 0;
  if (fullChain == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight || levels > fullChain ||
      !formatFits || pool > D3DPOOL_SYSTEMMEM ||
      ((renderTarget || depthStencil) && (levels > 1 || pool != D3DPOOL_DEFAULT))) {
    return D3DERR_INVALIDCALL;
  }
  if (levels == 0) levels = renderTarget || depthStencil ? 1 : fullChain;
  const uint64_t limit = profile().videoMemory;
  // The level count must be settled before this, as the size depends on it. Default-pool textures
  // share the profile's figure: with 256 MB allowed and 200 MB taken, a texture of 60 MB is
  // refused and one of 56 MB still fits. Other pools are not held to the limit.
  if (pool == D3DPOOL_DEFAULT && limit && link_->videoBytes + Texture::bytesOf(width, height, levels, format) > limit) {
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *texture = new Texture(link_, width, height, levels, usage, format, pool);
  return S_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                          const POINT* points) {
  if (HRESULT injected =
          enter("CopyRects", {wordOf(source), wordOf(rects), count, wordOf(destination), wordOf(points)})) {
    return injected;
  }
  auto* from = dynamic_cast<Surface*>(source);
  auto* to = dynamic_cast<Surface*>(destination);
  // Surfaces in memory can be source or destination; a render target can only be a source, and has
  // to be read back from GL. Both surfaces must have one format, because pixels are moved without
  // conversion.
  auto inMemory = [](const Surface* surface) {
    return surface->kind() == Surface::Kind::kImage || surface->kind() == Surface::Kind::kTextureLevel;
  };
  const bool fromTarget = from && from->kind() == Surface::Kind::kTargetLevel;
  if (!from || !to || from == to || !(inMemory(from) || fromTarget) || !inMemory(to) || from->locked() ||
      to->locked() || from->format() != to->format() || (count && !rects) || (fromTarget && !makeCurrent())) {
    return D3DERR_INVALIDCALL;
  }
  const RECT whole{0, 0, static_cast<LONG>(from->width()), static_cast<LONG>(from->height())};
  // No rectangles means one copy of the whole source. Without points a rectangle keeps its place:
  // (8, 8, 24, 24) lands at (8, 8).
  const UINT rectangles = count ? count : 1;
  auto rectangleAt = [&](UINT i, RECT& area, POINT& at) {
    area = count ? rects[i] : whole;
    at = points ? points[i] : POINT{count ? area.left : 0, count ? area.top : 0};
    return area.left >= 0 && area.top >= 0 && area.left < area.right && area.top < area.bottom &&
           area.right <= whole.right && area.bottom <= whole.bottom && at.x >= 0 && at.y >= 0 &&
           at.x + (area.right - area.left) <= static_cast<LONG>(to->width()) &&
           at.y + (area.bottom - area.top) <= static_cast<LONG>(to->height());
  };
  RECT area;
  POINT at;
  // All rectangles are checked before any is copied, so a bad one at the end leaves the
  // destination untouched.
  for (UINT i = 0; i < rectangles; ++i) {
    if (!rectangleAt(i, area, at)) return D3DERR_INVALIDCALL;
  }
  const UINT pixelBytes = bytesPerPixel(from->format());
  if (fromTarget) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readback_);
    // A target's pixels live in a GL texture, which is attached to a framebuffer kept for reading.
    // Using offscreen_ instead would upset the record bindTarget keeps of its attachments.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from->container()->glName(), 0);
    // Rows of small formats need not end on a multiple of 4 bytes, so packing is by the byte, and
    // the row length makes GL step by the destination's pitch.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(to->pitch() / pixelBytes));
  }
  for (UINT i = 0; i < rectangles; ++i) {
    rectangleAt(i, area, at);
    if (fromTarget) {
      // GL's rows of a target are the platform's rows from the top.
      const GLPixelFormat pixel = glPixelFormat(from->format());
      glReadPixels(area.left, area.top, area.right - area.left, area.bottom - area.top, pixel.format, pixel.type,
                   to->pixels() + static_cast<std::size_t>(at.y) * to->pitch() +
                       static_cast<std::size_t>(at.x) * pixelBytes);
      continue;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left) * pixelBytes;
    for (LONG row = 0; row < area.bottom - area.top; ++row) {
      const BYTE* in = from->pixels() + static_cast<std::size_t>(area.top + row) * from->pitch() +
                       static_cast<std::size_t>(area.left) * pixelBytes;
      BYTE* out = to->pixels() + static_cast<std::size_t>(at.y + row) * to->pitch() +
                  static_cast<std::size_t>(at.x) * pixelBytes;
      std::memcpy(out, in, rowBytes);
    }
  }
  if (fromTarget) {
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  to->changed();
  return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  if (HRESULT injected = enter("CreateVertexBuffer", {length, usage, fvf, pool, wordOf(buffer)})) return injected;
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(link_, length, usage, fvf, pool);
  return S_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  if (HRESULT injected = enter("CreateIndexBuffer", {length, usage, format, pool, wordOf(buffer)})) {
    return injected;
  }
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  *buffer = new IndexBuffer(link_, length, usage, format, pool);
  return S_OK;
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* color, IDirect3DSurface8* depthStencil) {
  if (HRESULT injected = enter("SetRenderTarget", {wordOf(color), wordOf(depthStencil)})) return injected;
  // A null colour surface keeps the present target, while a null depth surface means drawing
  // without depth.
  auto* nextColor = color ? dynamic_cast<Surface*>(color) : colorTarget();
  auto* nextDepth = dynamic_cast<Surface*>(depthStencil);
  const bool colorFits = nextColor && (nextColor == colorSurface_ || nextColor->kind() == Surface::Kind::kTargetLevel);
  const bool depthFits =
      !depthStencil || (nextDepth &&
                        (nextDepth->kind() == Surface::Kind::kDepthStencil ||
                         nextDepth->kind() == Surface::Kind::kDepthLevel) &&
                        nextDepth->width() >= nextColor->width() && nextDepth->height() >= nextColor->height());
  if (!colorFits || !depthFits || !makeCurrent()) return D3DERR_INVALIDCALL;
  // The back buffer is stored as null, which is how bindTarget chooses between the two
  // framebuffers. The viewport goes back to the whole new target, so a program has to set its own
  // after this call, not before.
  link_->colorTarget = nextColor == colorSurface_ ? nullptr : nextColor;
  link_->depthTarget = nextDepth;
  viewport_ = {0, 0, nextColor->width(), nextColor->height(), 0.0f, 1.0f};
  bindTarget();
  return S_OK;
}

void Device::bindTarget() {
  Surface* color = link_->colorTarget;
  Surface* depth = link_->depthTarget;
  glBindFramebuffer(GL_FRAMEBUFFER, color ? offscreen_ : back_.framebuffer);
  // The pair is compared as a whole: going from a texture to the back buffer changes the colour,
  // so the depth surface is attached again to the framebuffer now bound, even if it stayed the
  // same. The framebuffer is bound before the comparison because other calls, such as CopyRects,
  // leave another binding behind.
  if (color == attachedColor_ && depth == attachedDepth_) return;
  if (color) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->container()->glName(), 0);
  }
  attachDepth(depth);
  attachedColor_ = color;
  attachedDepth_ = depth;
}

void Device::attachDepth(Surface* depth) {
  // Clearing the combined point removes depth and stencil together. Otherwise going from a D24S8
  // surface to a D16 one would replace only the depth and leave the old stencil attached.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (!depth) return;
  const GLenum attachment =
      glDepthFormat(depth->format()) == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  if (depth->kind() == Surface::Kind::kDepthLevel) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth->container()->glName(), 0);
  } else {
    // The automatic depth surface was made without a renderbuffer name, so its storage is taken
    // from back_.
    const uint32_t renderbuffer = depth == depthSurface_ ? back_.depthStencil : depth->renderbuffer();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
  }
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** color) {
  if (HRESULT injected = enter("GetRenderTarget", {wordOf(color)})) return injected;
  if (!color) return D3DERR_INVALIDCALL;
  *color = colorTarget();
  (*color)->AddRef();
  return S_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
  if (HRESULT injected = enter("GetDepthStencilSurface", {wordOf(depthStencil)})) return injected;
  if (!depthStencil) return D3DERR_INVALIDCALL;
  *depthStencil = link_->depthTarget;
  if (!*depthStencil) return D3DERR_NOTFOUND;
  (*depthStencil)->AddRef();
  return S_OK;
}

HRESULT Device::BeginScene() {
  if (HRESULT injected = enter("BeginScene", {})) return injected;
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  if (HRESULT injected = enter("EndScene", {})) return injected;
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  // The scene, and its copy into a window, go to the rasteriser now: it draws them while the caller waits
  // for the display's next frame.
  if (!makeCurrent()) return S_OK;
  // Present reuses this copy if no other call comes between. A lost device copies nothing, and
  // Present then reports the loss.
  windowCopied_ = !lost_ && copyToWindow();
  glFlush();
  return S_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if (HRESULT injected = enter("Clear", {count, wordOf(rects), flags, color, wordOf(z), stencil})) return injected;
  const bool depthWanted = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
  const Surface* depth = link_->depthTarget;
  // Clearing depth or stencil with no depth surface is an error. That is tested first, so the
  // format is read only when there is a surface to ask.
  if ((depthWanted && !depth) || ((flags & D3DCLEAR_STENCIL) && !hasStencil(depth->format())) ||
      (count && !rects)) {
    return D3DERR_INVALIDCALL;
  }
  // A lost device accepts clears and draws and does nothing; the loss shows in Present and
  // TestCooperativeLevel.
  if (lost_ || !makeCurrent()) return S_OK;
  float rgba[4];
  colorComponents(color, rgba);
  bindTarget();
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  // GL's clear obeys the write masks and the platform's does not, so all of them are opened here
  // and set back from the stored states at the end.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  const GLbitfield bits = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                          ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                          ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
  // The platform clears only within the viewport, which GL's clear ignores, so the scissor does
  // the limiting. As rows are stored from the top, the rectangle needs no turning over.
  const RECT whole{static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
                   static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height)};
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
    RECT area = whole;
    if (count) {
      // Each rectangle is cut to the viewport: -10 to 50 becomes 0 to 50 when the viewport starts
      // at 0. One wholly outside ends up with its edges crossed and is skipped, as GL rejects a
      // negative width.
      area = {std::max(rects[i].left, whole.left), std::max(rects[i].top, whole.top),
              std::min(rects[i].right, whole.right), std::min(rects[i].bottom, whole.bottom)};
      if (area.left >= area.right || area.top >= area.bottom) continue;
    }
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    glClear(bits);
  }
  glDisable(GL_SCISSOR_TEST);
  applyRenderState(D3DRS_COLORWRITEENABLE);
  applyRenderState(D3DRS_ZWRITEENABLE);
  applyRenderState(D3DRS_STENCILWRITEMASK);
  return S_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (HRESULT injected = enter("SetTransform", {state, wordOf(matrix)})) return injected;
  if (!matrix) return D3DERR_INVALIDCALL;
  // Matrices are only stored; a draw combines and loads them, so the order in which they are set
  // does not matter.
  if (state == D3DTS_VIEW) {
    view_ = *matrix;
  } else if (state == D3DTS_PROJECTION) {
    projection_ = *matrix;
  } else if (state == D3DTS_WORLD) {
    world_ = *matrix;
  } else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D_TEXTURE_STAGES) {
    textureMatrices_[state - D3DTS_TEXTURE0] = *matrix;
  } else if (state > D3DTS_WORLD && state < D3DTS_WORLD + 256) {
    return S_OK;  // vertex blending stays off: the other world matrices are not used
  } else {
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (HRESULT injected = enter("GetTransform", {state, wordOf(matrix)})) return injected;
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_VIEW) {
    *matrix = view_;
  } else if (state == D3DTS_PROJECTION) {
    *matrix = projection_;
  } else if (state == D3DTS_WORLD) {
    *matrix = world_;
  } else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D_TEXTURE_STAGES) {
    *matrix = textureMatrices_[state - D3DTS_TEXTURE0];
  } else {
    // The further world matrices that SetTransform accepts are not stored, so they cannot be read
    // back.
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  if (HRESULT injected = enter("SetViewport", {wordOf(viewport)})) return injected;
  if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
      viewport->X + viewport->Width > colorTarget()->width() ||
      viewport->Y + viewport->Height > colorTarget()->height()) {
    return D3DERR_INVALIDCALL;
  }
  viewport_ = *viewport;
  return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (HRESULT injected = enter("GetViewport", {wordOf(viewport)})) return injected;
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (HRESULT injected = enter("SetMaterial", {wordOf(material)})) return injected;
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  return S_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (HRESULT injected = enter("SetLight", {index, wordOf(light)})) return injected;
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  auto found = lights_.find(index);
  if (found == lights_.end()) {
    // A new light starts off and waits for LightEnable; setting one again changes its values and
    // keeps its switch.
    lights_[index] = {*light, false};
  } else {
    found->second.light = *light;
  }
  return S_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (HRESULT injected = enter("LightEnable", {index, static_cast<uint32_t>(enable)})) return injected;
  auto found = lights_.find(index);
  if (found == lights_.end()) {
    // As on the platform: enabling a light never set gives it the default light, a white directional one.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    found = lights_.emplace(index, Light{light, false}).first;
  }
  found->second.enabled = enable != FALSE;
  return S_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (HRESULT injected = enter("SetRenderState", {state, value})) return injected;
  if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
  renderStates_[state] = value;
  if (makeCurrent()) applyRenderState(state);
  return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (HRESULT injected = enter("GetRenderState", {state, wordOf(value)})) return injected;
  if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (HRESULT injected = enter("SetTextureStageState", {stage, type, value})) return injected;
  if (stage >= D3D_TEXTURE_STAGES || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
  // Nothing goes to GL here: the next draw compares the stage's values with what its unit was last
  // given.
  stageStates_[stage][type] = value;
  return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (HRESULT injected = enter("GetTextureStageState", {stage, type, wordOf(value)})) return injected;
  if (stage >= D3D_TEXTURE_STAGES || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return S_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  if (HRESULT injected = enter("SetVertexShader", {handle})) return injected;
  // The handle describes a vertex format and is accepted if a valid layout can be built from it.
  // Only the handle is kept, and each draw builds the layout again.
  if (!VertexLayout(handle).valid) return D3DERR_INVALIDCALL;
  vertexShader_ = handle;
  return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (HRESULT injected = enter("SetTexture", {stage, wordOf(texture)})) return injected;
  auto* ours = ownObject<Texture>(texture);
  if (stage >= D3D_TEXTURE_STAGES || (texture && !ours) || (ours && ours->pool() == D3DPOOL_SYSTEMMEM)) {
    return D3DERR_INVALIDCALL;
  }
  // The link keeps a plain pointer and takes no reference here; GetTexture adds one for its
  // caller.
  link_->textures[stage] = ours;
  return S_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (HRESULT injected = enter("GetTexture", {stage, wordOf(texture)})) return injected;
  if (stage >= D3D_TEXTURE_STAGES || !texture) return D3DERR_INVALIDCALL;
  *texture = link_->textures[stage];
  if (*texture) (*texture)->AddRef();
  return S_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (HRESULT injected = enter("SetStreamSource", {stream, wordOf(buffer), stride})) return injected;
  auto* vertices = ownObject<VertexBuffer>(buffer);
  // Only stream 0 can be set, in line with the host profile's MaxStreams of 1. A stride too small
  // for the vertex is found only when drawing, since the vertex format may be set later.
  if (stream != 0 || (buffer && !vertices)) return D3DERR_INVALIDCALL;
  link_->streamSource = vertices;
  streamStride_ = stride;
  return S_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  if (HRESULT injected = enter("SetIndices", {wordOf(buffer), baseVertexIndex})) return injected;
  auto* indices = ownObject<IndexBuffer>(buffer);
  if (buffer && !indices) return D3DERR_INVALIDCALL;
  link_->indices = indices;
  // The base is applied by moving the start of the arrays in bindVertexArrays, so the indices
  // themselves go to GL unchanged.
  baseVertexIndex_ = baseVertexIndex;
  return S_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  if (HRESULT injected = enter("CreatePixelShader", {wordOf(function), wordOf(handle)})) return injected;
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = 0;
  // The handle stays 0 unless decoding succeeds. Numbers count up from 1 and a deleted one is not
  // given out again, which leaves 0 free to mean no pixel shader.
  std::unique_ptr<PixelShader> shader = PixelShader::decode(function);
  if (!shader) return D3DERR_INVALIDCALL;
  *handle = nextPixelShader_++;
  pixelShaders_.emplace(*handle, std::move(shader));
  return S_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  if (HRESULT injected = enter("SetPixelShader", {handle})) return injected;
  if (handle && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  pixelShader_ = handle;
  return S_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  if (HRESULT injected = enter("GetPixelShader", {wordOf(handle)})) return injected;
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = pixelShader_;
  return S_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  if (HRESULT injected = enter("DeletePixelShader", {handle})) return injected;
  auto found = pixelShaders_.find(handle);
  if (found == pixelShaders_.end() || !makeCurrent()) return D3DERR_INVALIDCALL;
  // The program is unbound before its shader object goes. Deleting the selected shader also clears
  // the selection, so later draws use the texture stages.
  glUseProgram(0);
  pixelShaders_.erase(found);
  if (pixelShader_ == handle) pixelShader_ = 0;
  return S_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (HRESULT injected = enter("DrawPrimitive", {type, startVertex, primitiveCount})) return injected;
  const UINT vertexCount = indexCountOf(type, primitiveCount);
  if (vertexCount == 0) return D3DERR_INVALIDCALL;
  return draw(type, primitiveCount, startVertex, vertexCount, 0, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount) {
  if (HRESULT injected = enter("DrawIndexedPrimitive", {type, minIndex, vertexCount, startIndex, primitiveCount})) {
    return injected;
  }
  IndexBuffer* indices = link_->indices;
  const UINT indexCount = indexCountOf(type, primitiveCount);
  if (!indices || indices->format() != D3DFMT_INDEX16 || indexCount == 0 || vertexCount == 0) {
    return D3DERR_INVALIDCALL;
  }
  // Each index takes two bytes. Comparing with what is left after startIndex avoids a sum that
  // could wrap: a 12-byte buffer holds 6 indices, so 3 from index 3 fit and 3 from index 4 do not.
  const UINT available = indices->memory().length() / 2;
  if (startIndex > available || indexCount > available - startIndex) return D3DERR_INVALIDCALL;
  // The range the caller names is a hint; what is read is the vertices the indices name, which must lie in
  // the stream source.
  uint16_t lowest = 0, highest = 0;
  indices->indexRange(startIndex, indexCount, lowest, highest);
  // Indices between 4 and 7 give a first vertex of 4 and a count of 4. The base vertex goes along
  // separately and enters the bounds check in draw.
  return draw(type, primitiveCount, lowest, static_cast<UINT>(highest - lowest) + 1, baseVertexIndex_, indices,
              startIndex);
}

// Both draw calls end here. The steps lean on one another: prepareTransforms leaves GL's
// model-view matrix selected for prepareLighting to load, the lighting decides where
// bindVertexArrays takes colours from, and the number of stages decides which coordinate arrays it
// sets. vertexCount must be at least 1, as the bounds check subtracts 1 from it.
HRESULT Device::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, UINT vertexCount,
                     UINT baseVertex, IndexBuffer* indices, UINT startIndex) {
  VertexBuffer* vertices = link_->streamSource;
  const VertexLayout layout(vertexShader_);
  if (!vertices || !layout.valid || streamStride_ < layout.size) return D3DERR_INVALIDCALL;
  // The last vertex needs only its own size, not a full stride: 3 vertices from 0 at stride 40 and
  // size 32 end at 2 x 40 + 32 = 112. The sum is made in 64 bits because base, first and count
  // together can exceed 32.
  const uint64_t end = (static_cast<uint64_t>(baseVertex) + firstVertex + vertexCount - 1) * streamStride_ + layout.size;
  if (end > vertices->memory().length()) return D3DERR_INVALIDCALL;
  if (lost_ || primitiveCount == 0 || !makeCurrent()) return S_OK;
  bindTarget();
  prepareTransforms(layout.pretransformed);
  deleteUnusedNames();
  const Lighting lighting = prepareLighting(*vertices, layout, baseVertex, firstVertex, vertexCount);
  const UINT shaderUnits = preparePixelShader();
  const UINT stages = shaderUnits ? shaderUnits : prepareTextureStages();
  // Specular colours are read where GL sums them in or a pixel shader reads them.
  const bool specularRead = renderStates_[D3DRS_SPECULARENABLE] || shaderUnits;
  bindVertexArrays(*vertices, layout, baseVertex, firstVertex, vertexCount, stages, lighting, specularRead);
  // Fogged draws of the stage combiners add the specular colour in one more unit (see gloss_stage.h).
  const bool specularStage = !shaderUnits && stages < D3D_TEXTURE_STAGES &&
                             sumsSpecular(lighting != Lighting::kOff, layout) && glFogMode() != 0;
  if (specularStage) beginSpecularUnit(stages, *vertices, layout, baseVertex, firstVertex, vertexCount, lighting);
  const GLenum mode = glPrimitiveMode(type);
  const UINT count = indexCountOf(type, primitiveCount);
  if (indices) {
    const std::size_t offset = std::size_t{startIndex} * 2;
    const void* first = indices->memory().bytes() + offset;
    // With a buffer object bound, GL reads the pointer as an offset into it; without one, as an
    // address. So the binding must be cleared for indices that lie only in memory.
    if (indices->memory().mirrored()) {
      indices->memory().bindMirror(GL_ELEMENT_ARRAY_BUFFER);
      first = offsetPointer(offset);
    } else {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The end of the range is inclusive. The base vertex is no part of it, as the arrays already
    // begin there.
    glDrawRangeElements(mode, firstVertex, firstVertex + vertexCount - 1, static_cast<GLsizei>(count),
                        GL_UNSIGNED_SHORT, first);
  } else {
    glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
  }
  if (specularStage) glossStage_->end(stages);
  if (shaderUnits) glUseProgram(0);
  return S_OK;
}

// The model-view matrix is loaded with the lighting (prepareLighting).
void Device::prepareTransforms(bool pretransformed) {
  const D3DMATRIX projection =
      pretransformed ? kIdentity
                     : multiply(projection_, clipSpaceFix(static_cast<float>(viewport_.Width),
                                                          static_cast<float>(viewport_.Height)));
  HeldTransforms& held = heldTransforms_;
  // Comparing bytes can at worst reload matrices that are equal, since 0 and -0 differ in their
  // bits; it does not take different ones for equal.
  if (held.known && held.pretransformed == pretransformed &&
      std::memcmp(&held.projection, &projection, sizeof projection) == 0 &&
      std::memcmp(&held.viewport, &viewport_, sizeof viewport_) == 0) {
    return;
  }
  glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
             static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  // Model-view is selected again because prepareLighting loads its matrix without choosing the
  // mode.
  glMatrixMode(GL_MODELVIEW);
  if (pretransformed) {
    // Screen positions already bring their final depth, so the viewport's depth range is left out.
    glDepthRange(0.0, 1.0);
  } else {
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
  }
  held = HeldTransforms{true, pretransformed, projection, viewport_};
}

// Lighting is the processor's (see lighting.h); GL only sums the specular colour in when it is on. A stream
// mirrored in GL keeps what it was lit with, and is lit again only where a draw lights it otherwise.
Device::Lighting Device::prepareLighting(VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex,
                                         UINT firstVertex, UINT vertexCount) {
  const DWORD* rs = renderStates_;
  const bool lit = rs[D3DRS_LIGHTING] && !layout.pretransformed;
  const bool colorSum = sumsSpecular(lit, layout);
  if (!colorSumKnown_ || colorSum != colorSum_) enableIf(GL_COLOR_SUM, colorSum);
  colorSum_ = colorSum;
  colorSumKnown_ = true;
  const D3DMATRIX modelView = multiply(world_, view_);
  glLoadMatrixf(layout.pretransformed ? &kIdentity.m[0][0] : &modelView.m[0][0]);
  if (!lit) return Lighting::kOff;
  LightingState& state = lighting_;
  // Everything the lighting depends on is gathered here, because the same state both lights the
  // vertices and goes into the key for the kept colours. A new lighting setting has to be added to
  // both.
  state.world = world_;
  state.view = view_;
  state.material = material_;
  state.lights.clear();
  state.ambient = rs[D3DRS_AMBIENT];
  state.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
  state.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
  state.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
  state.specularSource = rs[D3DRS_SPECULARMATERIALSOURCE];
  state.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
  state.specular = rs[D3DRS_SPECULARENABLE] != 0;
  state.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
  state.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
  for (const auto& [index, entry] : lights_) {
    // Enabled lights beyond kMaxActiveLights are passed over, in the order in which lights_ is
    // walked.
    if (entry.enabled && state.lights.size() < kMaxActiveLights) state.lights.push_back(entry.light);
  }
  const BYTE* base = vertices.memory().bytes() + std::size_t{baseVertex} * streamStride_;
  if (!vertices.memory().mirrored()) {
    lightVertices(base, streamStride_, layout, firstVertex, vertexCount, state, litDiffuse_, litSpecular_);
    return Lighting::kInMemory;
  }
  // Counts the whole vertices from the base to the buffer's end, where the last needs only its
  // size: 112 bytes at stride 40 and size 32 give (112 - 32) / 40 + 1 = 3. The subtractions cannot
  // go below 0, as draw has already checked that a vertex fits.
  const UINT available = vertices.memory().length() - baseVertex * streamStride_;
  const UINT capacity = (available - layout.size) / streamStride_ + 1;
  const LightingKey key =
      LitColours::key(vertices.memory().version(), vertexShader_, streamStride_, baseVertex, state);
  return vertices.litColours().prepare(key, base, layout, firstVertex, vertexCount, state, capacity, litDiffuse_,
                                       litSpecular_)
             ? Lighting::kKeptInBuffer
             : Lighting::kKeptInMemory;
}

bool Device::sumsSpecular(bool lit, const VertexLayout& layout) const {
  // There is something to add only when specular is on and the draw either is lit, which produces
  // specular colours, or has its own in the vertices.
  return renderStates_[D3DRS_SPECULARENABLE] && (lit || layout.specular != VertexLayout::kAbsent);
}

// The unit adds the colours the draw lit, or the vertices' own when it lights nothing; it leaves the unit's
// combiner and texture matrix its own and its 2-D texturing off, so the next draw sets them again.
void Device::beginSpecularUnit(UINT unit, VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex,
                               UINT firstVertex, UINT vertexCount, Lighting lighting) {
  // Lit colours are packed as one 32-bit word each, while the vertices' own lie a stream stride
  // apart. Kept colours are asked for as memory, hence the false, even where bindVertexArrays
  // reads them from a buffer.
  const BYTE* colours = reinterpret_cast<const BYTE*>(litSpecular_.data());
  UINT stride = sizeof(uint32_t);
  if (lighting == Lighting::kOff) {
    colours = vertices.memory().bytes() + std::size_t{baseVertex} * streamStride_ + layout.specular;
    stride = streamStride_;
  } else if (lighting != Lighting::kInMemory) {
    colours = static_cast<const BYTE*>(vertices.litColours().specular(false));
  }
  glossStage_->begin(unit, colours, stride, firstVertex, vertexCount);
  // The unit now adds the specular colour itself, so GL's own sum counts as off until a later draw
  // turns it on.
  colorSum_ = false;
  const uint32_t bit = 1u << unit;
  knownCombiners_ &= ~bit;
  knownTextureMatrices_ &= ~bit;
  enabledTextureUnits_ &= ~bit;
}

// The stages combine as the platform's do, each on the GL unit of its number, up to the first whose colour
// operation is off; a stage with no texture bound reads its texture as white.
UINT Device::prepareTextureStages() {
  UINT stage = 0;
  // The count returned is also the number of the first free unit. With stages 0 and 1 on and 2 off
  // it is 2: units 0 and 1 are set and the rest turned off, whatever the later stages hold.
  for (; stage < D3D_TEXTURE_STAGES && stageStates_[stage][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++stage) {
    bindStageTexture(stage);
    prepareCombiner(stage);
  }
  disableTextureUnitsFrom(stage);
  return stage;
}

UINT Device::preparePixelShader() {
  auto found = pixelShaders_.find(pixelShader_);
  if (found == pixelShaders_.end()) return 0;
  PixelShader& shader = *found->second;
  PixelShader::Sampling sampling{0, 0};
  UINT units = 0;
  for (UINT stage = 0; stage < PixelShader::kTextures; ++stage) {
    if (!(shader.sampledStages() & (1u << stage))) continue;
    // One past the highest sampled stage: a shader that samples stages 0 and 2 gives 3, so stage 1
    // is bound as well, though its sampling bits stay clear.
    units = stage + 1;
    // How the textures are read is worked out for each draw and handed to the shader together with
    // the fog mode: one bit per stage for projected coordinates and one for a depth texture to
    // compare with.
    if (stageStates_[stage][D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) sampling.projected |= 1u << stage;
    if (link_->textures[stage] && link_->textures[stage]->isDepthStencil()) sampling.depthCompared |= 1u << stage;
  }
  // Units the program does not sample still pass their coordinates through.
  for (UINT stage = 0; stage < units; ++stage) bindStageTexture(stage);
  disableTextureUnitsFrom(units);
  // If the shader cannot be used, the draw falls back to the texture stages. A shader that samples
  // nothing still returns 1, because 0 means no shader to the caller.
  if (!shader.use(sampling, glFogMode())) return 0;
  return std::max<UINT>(units, 1);
}

void Device::bindStageTexture(UINT stage) {
  const VertexLayout layout(vertexShader_);
  activeTexture(stage);
  if (!(enabledTextureUnits_ & (1u << stage))) {
    glEnable(GL_TEXTURE_2D);
    enabledTextureUnits_ |= 1u << stage;
  }
  if (Texture* texture = link_->textures[stage]) {
    // GL keeps filters and addressing with the texture, the platform with the stage, so they are
    // handed over at each bind; two stages may read one texture differently.
    texture->bind();
    applySampler(*texture, stage);
  } else {
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  }
  const DWORD set = coordinateSetOf(stage);
  const bool generated = (stageStates_[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u) != D3DTSS_TCI_PASSTHRU;
  // The size tells applyTextureTransform which components GL fills in: generated positions have 3,
  // a set in the vertices has its own size, and a missing set counts as 2.
  applyTextureTransform(stage, generated                ? 3
                               : set < layout.textureSets ? static_cast<UINT>(layout.textureSize[set])
                                                          : 2);
}

void Device::prepareCombiner(UINT stage) {
  const DWORD* ts = stageStates_[stage];
  const Combiner combiner{ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], ts[D3DTSS_ALPHAOP],
                          ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], renderStates_[D3DRS_TEXTUREFACTOR]};
  const uint32_t unit = 1u << stage;
  // The texture factor is a render state that applyRenderState passes over, so it is part of this
  // comparison, and a change of it reaches the unit here.
  if ((knownCombiners_ & unit) && std::memcmp(&combiner, &glCombiners_[stage], sizeof combiner) == 0) return;
  applyCombiner(stage, ts, renderStates_[D3DRS_TEXTUREFACTOR]);
  glCombiners_[stage] = combiner;
  knownCombiners_ |= unit;
}

void Device::disableTextureUnitsFrom(UINT first) {
  for (UINT unit = first; unit < D3D_TEXTURE_STAGES; ++unit) {
    if (!(enabledTextureUnits_ & (1u << unit))) continue;
    activeTexture(unit);
    glDisable(GL_TEXTURE_2D);
    enabledTextureUnits_ &= ~(1u << unit);
  }
  activeTexture(0);
}

int Device::glFogMode() const {
  const DWORD* rs = renderStates_;
  const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  if (!rs[D3DRS_FOGENABLE] || mode == D3DFOG_NONE) return 0;
  // These numbers are the code the pixel shaders are given: 1 for exponential fog, 2 for
  // exponential squared, 3 for linear, and 0 above for none.
  return mode == D3DFOG_EXP ? 1 : mode == D3DFOG_EXP2 ? 2 : 3;
}

void Device::applySampler(Texture& texture, DWORD stage) {
  const DWORD* ts = stageStates_[stage];
  const UINT levels = texture.levels();
  const DWORD mipFilter = levels > 1 ? ts[D3DTSS_MIPFILTER] : D3DTEXF_NONE;
  // The maximum mip level names the largest level that may be sampled, counted from the largest.
  const GLint top = static_cast<GLint>(levels) - 1;
  // D3DTSS_MAXMIPLEVEL is cut to the last level that exists: 7 asked of a texture with 4 levels
  // gives 3.
  Texture::Sampling sampling{static_cast<int>(glMinification(ts[D3DTSS_MINFILTER], mipFilter)),
                             static_cast<int>(glMagnification(ts[D3DTSS_MAGFILTER])),
                             static_cast<int>(glAddressing(ts[D3DTSS_ADDRESSU])),
                             static_cast<int>(glAddressing(ts[D3DTSS_ADDRESSV])),
                             std::min(static_cast<GLint>(ts[D3DTSS_MAXMIPLEVEL]), top),
                             top,
                             {}};
  colorComponents(ts[D3DTSS_BORDERCOLOR], sampling.border);
  texture.setSampling(sampling);
}

// The platform extends two-component coordinates to (u, v, 1) before the texture matrix, GL to (s, t, 0, 1):
// the matrix's rows 2 and 3 trade places for them. Results are not divided unless the flags ask for it.
void Device::applyTextureTransform(DWORD stage, UINT coordinateSize) {
  const DWORD flags = stageStates_[stage][D3DTSS_TEXTURETRANSFORMFLAGS];
  D3DMATRIX matrix = kIdentity;
  if ((flags & 0xFF) != D3DTTFF_DISABLE) {
    matrix = textureMatrices_[stage];
    // Take a shift of 0.25 in the third row: on the platform it meets the 1 in third place and
    // gives u + 0.25. After the exchange the same row meets GL's fourth component, which is now
    // the 1, with the same result.
    if (coordinateSize == 2) std::swap(matrix.m[2], matrix.m[3]);
    if (!(flags & D3DTTFF_PROJECTED)) {
      // The fourth column becomes (0, 0, 0, 1), so the fourth component passes through unchanged.
      // It is 1 for coordinates of up to three components, and GL's division by it then has no
      // effect.
      for (int row = 0; row < 4; ++row) matrix.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    // A depth texture's third coordinate counts in the steps of its format; GL compares in 0 to 1.
    if (const Texture* texture = link_->textures[stage]; texture && texture->isDepthStencil()) {
      const float range = texture->format() == D3DFMT_D16 ? 65535.0f : 16777215.0f;
      for (int row = 0; row < 4; ++row) matrix.m[row][2] /= range;
    }
  }
  const uint32_t unit = 1u << stage;
  if ((knownTextureMatrices_ & unit) && std::memcmp(&matrix, &glTextureMatrices_[stage], sizeof matrix) == 0) return;
  // The texture matrix belongs to the active unit, so the caller must have selected this stage
  // first, as bindStageTexture does.
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(&matrix.m[0][0]);
  // Model-view is left selected, which the next draw counts on when prepareTransforms returns
  // early.
  glMatrixMode(GL_MODELVIEW);
  glTextureMatrices_[stage] = matrix;
  knownTextureMatrices_ |= unit;
}

// Positions, normals and texture coordinates come from the stream's GL mirror, or from its memory when it has
// none; lit colours from the stream's kept colours or from memory.
void Device::bindVertexArrays(VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex, UINT firstVertex,
                              UINT vertexCount, UINT stages, Lighting lighting, bool specularRead) {
  const GLsizei stride = static_cast<GLsizei>(streamStride_);
  const std::size_t baseOffset = std::size_t{baseVertex} * streamStride_;
  ClientArrays arrays;
  arrays.vertex = true;
  // Arrays in memory are named while no buffer object is bound; kept colours in a buffer bind their own.
  if (lighting != Lighting::kKeptInBuffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
  // A pretransformed draw is not lit, so no buffer is bound here and the converted positions are
  // taken by address. GL notes the binding in force when each pointer is set, which lets positions
  // and colours come from different places in one draw.
  if (layout.pretransformed) {
    bindPretransformedPositions(vertices.memory().bytes() + baseOffset, firstVertex, vertexCount);
  }
  if (lighting == Lighting::kInMemory) {
    // GL_BGRA matches a D3DCOLOR word, with alpha in the top byte, as little-endian memory stores
    // it.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, litDiffuse_.data());
    if (specularRead) glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, litSpecular_.data());
  } else if (lighting != Lighting::kOff) {
    const bool inBuffer = lighting == Lighting::kKeptInBuffer;
    if (inBuffer) vertices.litColours().bindBuffer();
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, vertices.litColours().diffuse(inBuffer));
    if (specularRead) {
      glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, vertices.litColours().specular(inBuffer));
    }
  }
  arrays.color = lighting != Lighting::kOff;
  arrays.secondaryColor = arrays.color && specularRead;
  const bool mirrored = vertices.memory().mirrored();
  if (mirrored) {
    vertices.memory().bindMirror(GL_ARRAY_BUFFER);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // Where the component at a byte offset in the vertex lies: an offset into the mirror, or an address.
  const BYTE* memory = vertices.memory().bytes() + baseOffset;
  auto at = [&](int offset) {
    return mirrored ? offsetPointer(baseOffset + static_cast<std::size_t>(offset))
                    : static_cast<const void*>(memory + offset);
  };
  // Blend values follow the position and are skipped: vertex blending stays off.
  if (!layout.pretransformed) glVertexPointer(3, GL_FLOAT, stride, at(0));
  if (layout.normal != VertexLayout::kAbsent) {
    arrays.normal = true;
    glNormalPointer(GL_FLOAT, stride, at(layout.normal));
  } else {
    glNormal3f(0, 0, 0);
  }
  // The positions that at returns fit the binding made above, so the vertices' own colours must be
  // named after it.
  if (lighting == Lighting::kOff) bindVertexColors(at, layout, specularRead, arrays);
  for (UINT stage = 0; stage < stages; ++stage) {
    const DWORD set = coordinateSetOf(stage);
    if ((stageStates_[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u) == D3DTSS_TCI_CAMERASPACEPOSITION) {
      generateCameraSpacePositions(stage);
      // A generated stage has no array. Its unit is noted so that setClientArrays turns the
      // generators off once a draw no longer wants them.
      arrays.generatedUnits |= 1u << stage;
      continue;
    }
    if (set >= layout.textureSets) {
      // Without an array GL would use the coordinate left by earlier calls, so a missing set gets
      // a fixed (0, 0, 0, 1).
      glMultiTexCoord4f(GL_TEXTURE0 + stage, 0, 0, 0, 1);
      continue;
    }
    arrays.textureUnits |= 1u << stage;
    clientActiveTexture(stage);
    glTexCoordPointer(layout.textureSize[set], GL_FLOAT, stride, at(layout.texture[set]));
  }
  setClientArrays(arrays);
}

void Device::bindPretransformedPositions(const BYTE* vertices, UINT firstVertex, UINT vertexCount) {
  // Screen positions with reciprocal w become clip positions of the viewport, half a pixel in.
  pretransformed_.assign(4 * static_cast<std::size_t>(firstVertex + vertexCount), 0.0f);
  // Entries are written at the vertices' own numbers, so GL can use the first vertex and the
  // indices unchanged; the space below firstVertex is there only for that.
  for (UINT i = firstVertex; i < firstVertex + vertexCount; ++i) {
    float xyzw[4];
    std::memcpy(xyzw, vertices + static_cast<std::size_t>(i) * streamStride_, sizeof xyzw);
    // The vertex holds 1 / w: 0.5 gives w = 2. Multiplying the position by w lets GL's later
    // division restore it and keeps texture coordinates in perspective. A stored 0 counts as w =
    // 1, which avoids dividing by zero.
    const float w = xyzw[3] != 0.0f ? 1.0f / xyzw[3] : 1.0f;
    float* out = &pretransformed_[4 * static_cast<std::size_t>(i)];
    // In a viewport 640 wide at X = 0, x = 319.5 gives 320 / 640 x 2 - 1 = 0, the centre. The line
    // for y has no change of sign, as the target's rows already run from the top.
    out[0] = ((xyzw[0] - static_cast<float>(viewport_.X) + 0.5f) / static_cast<float>(viewport_.Width) * 2 - 1) * w;
    out[1] = ((xyzw[1] - static_cast<float>(viewport_.Y) + 0.5f) / static_cast<float>(viewport_.Height) * 2 - 1) * w;
    out[2] = (xyzw[2] * 2 - 1) * w;
    out[3] = w;
  }
  glVertexPointer(4, GL_FLOAT, 0, pretransformed_.data());
}

template <class At>
void Device::bindVertexColors(At at, const VertexLayout& layout, bool specularRead, ClientArrays& arrays) {
  const GLsizei stride = static_cast<GLsizei>(streamStride_);
  if (layout.diffuse != VertexLayout::kAbsent) {
    arrays.color = true;
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.diffuse));
  } else {
    // A missing diffuse colour counts as white, and a missing specular colour below as black, so
    // neither changes the result. Left unset, GL would use whatever colour was current before.
    glColor4f(1, 1, 1, 1);
  }
  if (!specularRead) return;
  if (layout.specular != VertexLayout::kAbsent) {
    arrays.secondaryColor = true;
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.specular));
  } else {
    glSecondaryColor3f(0, 0, 0);
  }
}

// Eye-linear planes are taken through the inverse of the model-view matrix current when they are set: with
// the identity there, the coordinates are the camera-space position (x, y, z, 1).
void Device::generateCameraSpacePositions(UINT stage) {
  static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
  static const GLenum generators[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  activeTexture(stage);
  // The push and pop bring back the matrix that prepareLighting loaded, which the draw still
  // needs.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (int i = 0; i < 4; ++i) {
    glTexGeni(coordinates[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(coordinates[i], GL_EYE_PLANE, planes[i]);
    glEnable(generators[i]);
  }
  glPopMatrix();
  activeTexture(0);
}

void Device::setClientArrays(const ClientArrays& arrays) {
  // Only differences from the last draw are sent to GL, so this record must match GL's state;
  // enabling an array elsewhere without noting it here would make a needed call be skipped.
  ClientArrays& held = clientArrays_;
  auto set = [](GLenum array, bool on, bool& was) {
    if (on == was) return;
    if (on) {
      glEnableClientState(array);
    } else {
      glDisableClientState(array);
    }
    was = on;
  };
  set(GL_VERTEX_ARRAY, arrays.vertex, held.vertex);
  set(GL_NORMAL_ARRAY, arrays.normal, held.normal);
  set(GL_COLOR_ARRAY, arrays.color, held.color);
  set(GL_SECONDARY_COLOR_ARRAY, arrays.secondaryColor, held.secondaryColor);
  for (UINT unit = 0; unit < 8; ++unit) {
    const uint32_t bit = 1u << unit;
    if ((arrays.textureUnits & bit) != (held.textureUnits & bit)) {
      clientActiveTexture(unit);
      bool was = held.textureUnits & bit;
      set(GL_TEXTURE_COORD_ARRAY, arrays.textureUnits & bit, was);
    }
    if ((held.generatedUnits & bit) && !(arrays.generatedUnits & bit)) {
      activeTexture(unit);
      for (GLenum generator : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
        glDisable(generator);
      }
    }
  }
  held.textureUnits = arrays.textureUnits;
  held.generatedUnits = arrays.generatedUnits;
  clientActiveTexture(0);
  activeTexture(0);
}

void Device::activeTexture(UINT unit) {
  if (unit == activeUnit_) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  activeUnit_ = unit;
}

void Device::clientActiveTexture(UINT unit) {
  if (unit == clientActiveUnit_) return;
  glClientActiveTexture(GL_TEXTURE0 + unit);
  clientActiveUnit_ = unit;
}

void Device::resetClientArrays() {
  // Every array and generator is claimed to be on, so that the comparison with an empty set turns
  // each of them off, whatever GL's state was.
  clientArrays_ = {true, true, true, true, 0xFF, 0xFF};
  setClientArrays(ClientArrays{});
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace D3D8Layer

// Null once that device is gone, as its destructor clears the pointer; an older device that is
// still alive does not take its place.
IDirect3DDevice8* D3D8Test::newestDevice() { return D3D8Layer::theNewestDevice; }
