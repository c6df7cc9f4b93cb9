// A Direct3D 8 device over an OpenGL compatibility context: its render states, transforms, lights and
// streams kept as the platform has them and turned into fixed-function GL state (the device owns the context's
// state and passes on what changed), the back buffer and the last presented frame as framebuffer objects,
// off-screen targets drawn through a framebuffer object of their own, pixel shaders as GL fragment programs,
// and the loss and reset that the test face can inject.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "d3d8/d3d8.h"
#include "layer.h"
#include "pixel_shader.h"
#include "resources.h"
#include "gloss_stage.h"
#include "lighting.h"
#include "vertex_layout.h"

struct WindowRecord;

namespace D3D8Layer {

class Device final : public Counted<IDirect3DDevice8> {
 public:
  // Lights that light a draw at once; further enabled ones are left out.
  static constexpr std::size_t kMaxActiveLights = 8;

  // The window must have a current-able drawing context (see create).
  Device(IDirect3D8* owner, WindowRecord* window, const D3DPRESENT_PARAMETERS& parameters,
         const D3DCAPS8& caps);
  ~Device() override;

  // Null, with the result, when the window's context cannot be made current.
  static Device* create(IDirect3D8* owner, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                        const D3DCAPS8& caps, HRESULT& result);

  D3D8Test::Recorder& recorder() { return recorder_; }
  void lose(int lostChecks);

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirty) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                    const POINT* points) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* color, IDirect3DSurface8* depthStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** color) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;

 private:
  struct Light {
    D3DLIGHT8 light;
    bool enabled;
  };
  struct Framebuffer {
    uint32_t framebuffer = 0;
    uint32_t color = 0;
    uint32_t depthStencil = 0;
  };

  // Records the call and gives an injected failure, else S_OK. Any call after the scene's end leaves the
  // window's copy of the back buffer stale.
  HRESULT enter(const char* name, std::initializer_list<uint32_t> arguments);
  // Copies the back buffer into the window's drawing buffer, its rows from the bottom; false for a headless
  // window.
  bool copyToWindow();
  bool makeCurrent();
  void createSwapChain();
  void destroySwapChain();
  void setDefaultStates();
  void applyRenderState(D3DRENDERSTATETYPE state);
  void applyAllStates();
  bool swapChainInUse() const;
  void deleteUnusedNames();
  // The current colour target: an off-screen one or the back buffer.
  Surface* colorTarget() const { return link_->colorTarget ? link_->colorTarget : colorSurface_; }
  // Binds the framebuffer of the current targets, attaching them again when they changed.
  void bindTarget();
  void attachDepth(Surface* depth);
  HRESULT readTargetRects(Surface* from, const RECT* rects, UINT count, Surface* to, const POINT* points);

  // Where a draw's lit colours come from: none, the device's memory, the stream's kept colours in memory or
  // in their buffer object.
  enum class Lighting { kOff, kInMemory, kKeptInMemory, kKeptInBuffer };
  // The client arrays the device left enabled in GL and the units whose coordinates it generates; a draw
  // passes GL only the difference to what it needs.
  // What a unit's combiner is made from.
  struct Combiner {
    DWORD colorOperation, colorFirst, colorSecond;
    DWORD alphaOperation, alphaFirst, alphaSecond;
    D3DCOLOR factor;
  };
  // The projection, viewport and depth range GL holds for the draws, once `known` is set.
  struct HeldTransforms {
    bool known = false;
    bool pretransformed = false;
    D3DMATRIX projection{};
    D3DVIEWPORT8 viewport{};
  };
  struct ClientArrays {
    bool vertex = false;
    bool normal = false;
    bool color = false;
    bool secondaryColor = false;
    uint32_t textureUnits = 0;
    uint32_t generatedUnits = 0;
  };

  HRESULT draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, UINT vertexCount, UINT baseVertex,
               IndexBuffer* indices, UINT startIndex);
  // The projection, viewport and depth range of the draw, handed to GL when they differ from what it holds.
  void prepareTransforms(bool pretransformed);
  void resetHeldState();
  // Lights the vertices when lighting applies to the draw: in the stream's kept colours when its contents are
  // mirrored in GL, else in the device's memory.
  Lighting prepareLighting(VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex, UINT firstVertex,
                           UINT vertexCount);
  // Whether GL is to add the specular colour to the textured one.
  bool sumsSpecular(bool lit, const VertexLayout& layout) const;
  // Sets up the unit that adds the specular colour for a fogged draw (see gloss_stage.h).
  void beginSpecularUnit(UINT unit, VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex,
                         UINT firstVertex, UINT vertexCount, Lighting lighting);
  // Sets up the units of the stages up to the first disabled one; gives their number.
  UINT prepareTextureStages();
  // Sets up the units that the current pixel shader samples; gives their number, 0 when the program cannot
  // run (the draw then uses the stage combiners).
  UINT preparePixelShader();
  void bindStageTexture(UINT stage);
  // The stage's combiner to its unit, when it differs from what the unit holds.
  void prepareCombiner(UINT stage);
  void disableTextureUnitsFrom(UINT first);
  int glFogMode() const;
  void applySampler(Texture& texture, DWORD stage);
  void applyTextureTransform(DWORD stage, UINT coordinateSize);
  // The texture-coordinate set that feeds a stage's unit.
  DWORD coordinateSetOf(DWORD stage) const { return stageStates_[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF; }
  void bindVertexArrays(VertexBuffer& vertices, const VertexLayout& layout, UINT baseVertex, UINT firstVertex,
                        UINT vertexCount, UINT stages, Lighting lighting, bool specularRead);
  // Screen positions with reciprocal w as clip positions of the viewport, in memory.
  void bindPretransformedPositions(const BYTE* vertices, UINT firstVertex, UINT vertexCount);
  // The vertices' own colours, for unlit draws; `at` gives where a component at a byte offset lies.
  template <class At>
  void bindVertexColors(At at, const VertexLayout& layout, bool specularRead, ClientArrays& arrays);
  void generateCameraSpacePositions(UINT stage);
  void setClientArrays(const ClientArrays& arrays);
  // Make the unit the one that GL's texture-unit calls and client texture-array calls address.
  void activeTexture(UINT unit);
  void clientActiveTexture(UINT unit);
  // Leaves GL with no client array enabled and no coordinates generated, as a new context has it.
  void resetClientArrays();

  IDirect3D8* owner_;
  WindowRecord* window_;
  std::shared_ptr<DeviceLink> link_;
  D3DPRESENT_PARAMETERS parameters_;
  D3DCAPS8 caps_;
  D3D8Test::Recorder recorder_;
  Framebuffer back_;
  Framebuffer front_;
  uint32_t offscreen_;
  uint32_t readback_;
  Surface* attachedColor_;
  Surface* attachedDepth_;
  std::map<DWORD, std::unique_ptr<PixelShader>> pixelShaders_;
  DWORD nextPixelShader_;
  DWORD pixelShader_;
  uint32_t whiteTexture_;
  std::unique_ptr<GlossStage> glossStage_;
  Surface* colorSurface_;
  Surface* depthSurface_;
  bool inScene_;
  // The window holds the back buffer as the last scene ended it.
  bool windowCopied_ = false;
  bool lost_;
  int lostChecks_;

  DWORD renderStates_[D3DRS_COUNT];
  DWORD stageStates_[D3D_TEXTURE_STAGES][D3DTSS_COUNT];
  D3DMATRIX world_;
  D3DMATRIX view_;
  D3DMATRIX projection_;
  D3DMATRIX textureMatrices_[D3D_TEXTURE_STAGES];
  D3DVIEWPORT8 viewport_;
  D3DMATERIAL8 material_;
  std::map<DWORD, Light> lights_;
  DWORD vertexShader_;
  UINT streamStride_;
  UINT baseVertexIndex_;
  std::vector<float> pretransformed_;
  std::vector<uint32_t> litDiffuse_;
  std::vector<uint32_t> litSpecular_;
  // The lighting state of the last lit draw, filled in place so that its light list keeps its storage.
  LightingState lighting_{};
  HeldTransforms heldTransforms_;
  // Whether GL adds the specular colour in (the colour sum), once `colorSumKnown_` is set.
  bool colorSum_ = false;
  bool colorSumKnown_ = false;
  // The units GL's texture-unit calls and client texture-array calls address; every call of the device
  // leaves both at unit 0.
  UINT activeUnit_ = 0;
  UINT clientActiveUnit_ = 0;
  ClientArrays clientArrays_;
  // The texture matrices GL holds for the units whose bit is set.
  D3DMATRIX glTextureMatrices_[D3D_TEXTURE_STAGES];
  uint32_t knownTextureMatrices_;
  // The combiners GL holds for the units whose bit is set.
  Combiner glCombiners_[D3D_TEXTURE_STAGES];
  uint32_t knownCombiners_;
  // The units whose 2-D texturing GL has enabled.
  uint32_t enabledTextureUnits_;
};

}  // namespace D3D8Layer
