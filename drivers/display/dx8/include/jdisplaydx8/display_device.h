// The Direct3D 8 display device: the renderer's display device and its own transform-and-lighting pipeline.
// The Direct3D device is made at the first setBuffer; every state the driver sets goes through caches that
// pass only changes to Direct3D and are forgotten at each present, which reapplies the defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/export.h"
#include "jdisplaydx8/texture_cache.h"
#include "jdraw/display_device.h"
#include "jdraw/event_queue.h"
#include "jdraw/tandl_pipeline.h"
#include "jmaths/matrix4f.h"

namespace Draw {

class DX8Buffer;
class DX8LightList;
class DX8ShadowBuffer;
class PoolManaged;
class SimpleLightList;
class SimpleMaterial;
class SimpleVertexArray;

class JDISPLAYDX8_API DX8DisplayDevice : public DisplayDevice, public TandLPipeline {
 public:
  // The number of texture stages whose states are cached, and the state kinds cached per stage.
  static constexpr unsigned int kCachedStages = 3;
  static constexpr unsigned int kStageStateKinds = 9;
  // The cached kinds, in cache order.
  enum StageStateKind : unsigned int {
    kMaxMipLevelState = 0,
    kMagFilterState = 1,
    kMinFilterState = 2,
    kMipFilterState = 3,
    kCoordinateIndexState = 4,
    kAddressUState = 5,
    kAddressVState = 6,
    kBorderColorState = 7,
    kTransformFlagsState = 8,
  };
  static constexpr uint32_t kNotSet = 0xFFFFFFFFu;
  static constexpr uint64_t kStageStateNotSet = ~uint64_t{0};
  // What the texture memory budget takes of the physical memory at most (4080 MB).
  static constexpr uint64_t kPhysicalCapMegabytes = 4080;

  DX8DisplayDevice(EventQueue* events, D3DDEVTYPE deviceType);
  ~DX8DisplayDevice() override;

  // DisplayDevice.
  bool isOpen() override { return true; }
  void close() override;
  TandLPipeline* pipeline() override { return this; }
  bool present() override;
  void flush() override {}
  unsigned int enable(unsigned int feature) override;
  unsigned int disable(unsigned int feature) override;
  DisplayBuffer* createBackBuffer(WindowInfo* window, const char* name, unsigned int width, unsigned int height,
                                  unsigned int depth, bool fullScreen, Utils::Ref<DisplayBuffer>& out) override;
  DisplayBuffer* createTextureBuffer(unsigned int width, unsigned int height, Image::Format* format,
                                     Utils::Ref<DisplayBuffer>& out) override;
  DisplayBuffer* createShadowBuffer(unsigned int width, unsigned int height, Utils::Ref<DisplayBuffer>& out) override;
  DisplayTexture* createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose,
                                Utils::Ref<DisplayTexture>& out) override;
  SimpleShader* createShader(SimpleShader** out) override;
  void createVertexArray(unsigned int format, unsigned int count, Utils::Ref<SimpleVertexArray>& out) override;
  void createPrimitiveArray(unsigned int /*type*/, unsigned int /*count*/, SimplePrimitiveArray** /*out*/) override {}
  SimpleModel* createModel(Utils::Ref<SimpleVertexArray> vertices, const unsigned short* indices, unsigned int type,
                           unsigned int count, SimpleModel** out) override;
  SimpleDynamicModel* createDynamicModel(unsigned int type, unsigned int format, SimpleDynamicModel** out) override;
  void setBuffer(DisplayBuffer* buffer) override;
  unsigned int setShadowBuffer(DisplayBuffer* shadow, unsigned int ignored, unsigned short matrix) override;
  void setCoordinateSystem(unsigned int flag) override;
  unsigned int queryDevice(unsigned int /*query*/) override { return 0; }
  int deviceLimit() override { return -1; }

  // TandLPipeline.
  void setMatrix(unsigned short handle, MatrixType type) override;
  void setPaletteMatrix(unsigned char index, unsigned short handle) override;
  void setViewport(const Maths::Box2<float>& viewport) override;
  void setClip(const Maths::Box2<float>& /*clip*/) override {}
  void createLight(LightType type, SimpleLight** out) override;
  void createLightList(SimpleLightList** out) override;
  void createMaterial(SimpleMaterial** out) override;
  void setAmbient(const Maths::Color4b& color) override;
  void setLightingOptions(unsigned int options) override;
  void setFogColor(const Maths::Color4b& color) override;
  void setFogStart(float distance) override;
  void setFogEnd(float distance) override;
  unsigned int maxLights() const override { return 8; }
  void textureTransform(bool /*enabled*/) override {}

  // What the driver's resources use.
  // False when the result is 0; otherwise logs " in <operation>: <error text>" and gives true.
  bool check(HRESULT result, const char* operation);
  void setStageState(unsigned int stage, unsigned int kind, uint32_t value);
  bool setShaderStates(uint32_t bits, uint32_t alphaFunction, uint32_t alphaReference);
  bool setShaderStageStates(uint32_t bits, unsigned int stage);
  bool setBlendKey(uint32_t key);
  void setStates(SimpleMaterial* material, SimpleLightList* lights);
  void setLightList(SimpleLightList* lights);
  DX8LightList* currentLightList() const { return lightList_; }
  void setVertexSource(SimpleVertexArray* vertices);
  int allocLightIndex();
  void freeLightIndex(int index);
  bool uploadTimeLeft() const { return uploadTime_ < 0.001f; }
  void addUploadTime(float seconds) { uploadTime_ += seconds; }
  void releaseResources();
  // The built-in pixel shaders, made at every restore and deleted with the device's resources; one the
  // device refuses stays absent.
  void createPixelShaders();
  bool hasPixelShader(unsigned int index) const { return index < 3 && pixelShaders_[index] != 0; }
  // Sets a built-in pixel shader (without it, none), through a cache of the one set.
  void setPixelShader(unsigned int index);
  void clearPixelShader();
  DX8ShadowBuffer* shadowBuffer() const { return shadowBuffer_; }
  // A shadow buffer that goes away unbinds itself.
  void forgetShadowBuffer(DX8ShadowBuffer* buffer);
  uint32_t textureMemoryBudget();
  void setDefaults();

  void addToPool(PoolManaged* resource) { pool_.push_back(resource); }
  void removeFromPool(PoolManaged* resource);

  IDirect3D8* direct3D() const { return direct3D_; }
  // Null until the first setBuffer makes it (and after that fails).
  IDirect3DDevice8* direct3DDevice() const { return device_; }
  D3DPRESENT_PARAMETERS& presentParameters() { return parameters_; }
  UINT adapter() const { return adapter_; }
  D3DDEVTYPE deviceType() const { return deviceType_; }
  DWORD behaviourFlags() const { return behaviourFlags_; }
  bool hasSSE() const { return hasSSE_; }
  bool feature(unsigned int feature) const;
  bool canMakeAlphaTextures() const { return alphaTextures_; }
  DX8TextureCache& textureCache() { return textureCache_; }
  EventQueue* events() const { return events_.get(); }
  const unsigned short* palette() const { return palette_; }
  // The handle last given to setMatrix with the view type; until one is given the view is the identity, as
  // the device's own view transform is.
  unsigned short viewMatrix() const { return viewMatrix_; }
  bool hasViewMatrix() const { return hasViewMatrix_; }
  const Maths::Matrix4f& textureMatrix() const { return textureMatrix_; }
  uint32_t matrixChangeCount() const { return matrixChanges_; }
  // The requests that reached the state caches (pixel shader, stage and shader states, blend key, light list,
  // vertex source), whether they changed anything or not.
  uint64_t stateRequestCount() const { return stateRequests_; }
  // The matrix change count when a skinned model was last skinned.
  uint32_t lastSkinnedChanges() const { return lastSkinnedChanges_; }
  void setLastSkinnedChanges(uint32_t changes) { lastSkinnedChanges_ = changes; }

 private:
  // The device's texture matrix to stage 0's transform.
  void sendTextureMatrix(const char* operation);
  IDirect3D8* direct3D_;
  IDirect3DDevice8* device_;
  D3DPRESENT_PARAMETERS parameters_;
  UINT adapter_;
  D3DDEVTYPE deviceType_;
  DWORD behaviourFlags_;
  bool hasSSE_;
  bool dithering_;
  bool featureKept_;
  bool clipping_;
  bool sixteenBitTextures_;
  bool alphaTextures_;
  DX8Buffer* renderTarget_;
  DX8ShadowBuffer* shadowBuffer_;
  DWORD pixelShaders_[3];
  DWORD currentPixelShader_;
  unsigned short viewMatrix_;
  bool hasViewMatrix_ = false;
  Maths::Matrix4f textureMatrix_;
  uint64_t stateRequests_ = 0;
  uint32_t shaderBits_;
  // Bits 0, 2 and 3 of the stage states are cached per stage; bit 1 (specular) is one device-wide state.
  uint32_t stageBits_[kCachedStages];
  uint32_t specularBit_;
  uint32_t blendKey_;
  uint32_t alphaFunction_;
  uint32_t alphaReference_;
  // Wider than the states: a state of any 32-bit value (a white border colour too) differs from "not set".
  uint64_t stageStates_[kCachedStages * kStageStateKinds];
  DX8LightList* lightList_;
  uint32_t lightListChanges_;
  uint32_t lightingOptions_;
  SimpleVertexArray* vertexSource_;
  uint32_t lightSlots_[8];
  unsigned short palette_[256];
  uint32_t lastSkinnedChanges_;
  uint32_t matrixChanges_;
  float uploadTime_;
  DX8TextureCache textureCache_;
  Utils::Ref<EventQueue> events_;
  std::vector<PoolManaged*> pool_;
};

}  // namespace Draw
