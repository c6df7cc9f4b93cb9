/*
 * Brings the renderer up and down and keeps the state that must outlast a device reset. create
 * allocates and open does the work that can fail: display device, pipeline, matrix handles, window
 * buffer, then the first target. Most setters store a value and pass it to the pipeline while the
 * renderer is open, so restoreState can send the stored values again when presenting reports a
 * reset. close drops the buffers and the shadow renderer, and the destructor frees the rest.
 */
#include "renderer_impl.h"

#include <cstdlib>
#include <new>

#include "jdevices/driver_manager.h"
#include "jdraw/display_driver.h"
#include "jdraw/input_driver.h"
#include "jutils/memory_allocator.h"
#include "render_log.h"
#include "render_state.h"
#include "shadow_map_renderer.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/renderer";
const int kRendererColor = 1;
const unsigned int kFullPalette = RendererImpl::kPaletteSize;
const unsigned int kClearAll = kClearTarget | kClearDepth | kClearStencil;

// An explicit name wins, then the environment variable, then the fallback: with no name and
// JDRAW_DISPLAY_DRIVER unset, the display driver is DX8.
const char* driverNameOr(const char* name, const char* variable, const char* fallback) {
  if (name) return name;
  const char* value = std::getenv(variable);
  return value ? value : fallback;
}

}  // namespace

Renderer* Renderer::create(WindowInfo* window, const char* windowName, const char* driverName, unsigned int width,
                           unsigned int height, unsigned int depth, bool fullScreen) {
  Utils::MemoryColor color(kRendererColor);
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  if (!maths) return nullptr;
  RendererImpl* renderer = nullptr;
  try {
    renderer = new RendererImpl(maths);
    if (renderer->open(window, windowName, driverName, width, height, depth, fullScreen)) return renderer;
  } catch (const std::bad_alloc&) {
  }
  // Reached when open returns false or memory runs out. The renderer may be null or half built, so
  // close and the destructor have to cope with members that were never set.
  delete renderer;
  return nullptr;
}

RendererImpl::RendererImpl(JFastMaths::MathsManager* maths)
    : events_(new EventQueue), device_(nullptr), pipeline_(nullptr), windowBuffer_(nullptr), current_(nullptr),
      coordinateSystem_(0), stacks_{MatrixStack(maths), MatrixStack(maths), MatrixStack(maths), MatrixStack(maths)},
      renderOption_(kFullPalette), palette_(), generation_(0), view_(MatrixStack::kNoHandle),
      projection_(MatrixStack::kNoHandle), worldToWindow_(MatrixStack::kNoHandle),
      modelToWindow_(MatrixStack::kNoHandle), modelDirty_(false), textureDirty_(false), snapshotGeneration_(-1),
      maths_(maths), overrideMask_(0), overrideValues_(), clipping_(true), primitives_(0), models_(0),
      matrixUpdates_(0), frames_(0), ambient_(0, 0, 0), lightingOptions_(0), fogColor_(0), fogStart_(0),
      fogEnd_(1), maxLights_(0), textureLocks_(0), closed_(false) {
  // The initialiser zeroed the entries, but an unused one must hold kNoHandle.
  for (unsigned short& handle : palette_) handle = MatrixStack::kNoHandle;
}

RendererImpl::~RendererImpl() {
  if (!closed_) close();
  snapshot_ = nullptr;
  // The assets hold parts made by the device, so they go while it still exists.
  deleteAssets();
  delete device_;
  device_ = nullptr;
  pipeline_ = nullptr;
  events_ = nullptr;
  for (JFastMaths::MatrixHandle handle : {view_, projection_, worldToWindow_, modelToWindow_}) {
    // When the display could not be opened, these were never allocated and still hold kNoHandle.
    if (handle != MatrixStack::kNoHandle) maths_->freeMatrix(handle);
  }
}

bool RendererImpl::open(WindowInfo* window, const char* windowName, const char* driverName, unsigned int width,
                        unsigned int height, unsigned int depth, bool fullScreen) {
  if (!openDisplay(window, driverName)) return false;
  pipeline_ = device_->pipeline();
  coordinateSystem_ = 0;
  // Must come before setPerspective and the identity view below, which need these handles to write
  // to.
  allocateComposedHandles();
  windowBuffer_ = BufferImpl::createWindowBuffer(this, window, windowName, width, height, depth, fullScreen);
  if (!windowBuffer_) return false;
  // No buffer is current yet, so nothing is composed here; setBuffer does that later. The window
  // is 1 unit wide at distance 1, which gives a field of view of 2 * atan(0.5), about 53 degrees.
  setPerspective(Maths::Box2<float>(-0.5f, -0.5f, 0.5f, 0.5f), 1.0f, 1000.0f);
  primitives_ = models_ = matrixUpdates_ = 0;
  Maths::Matrix4f identity;
  identity.setIdentity();
  storeMatrix(maths_, view_, identity);
  shadows_ = ShadowMapRenderer::create(*this);
  clipping_ = true;
  setBuffer(windowBuffer_);
  // Each swap of the window buffer counts as a frame, so frameCount starts at 2 for the caller,
  // not 0.
  for (int frame = 0; frame < 2; ++frame) {
    clear(kClearAll);
    swap();
  }
  device_->setCoordinateSystem(coordinateSystem_);
  enable(kClipping);
  textureLocks_ = 0;
  modelDirty_ = textureDirty_ = false;
  // Drops any snapshot from the start-up frames, so the first draw that needs one makes it afresh.
  snapshotGeneration_ = -1;
  snapshot_ = nullptr;
  maxLights_ = pipeline_->maxLights();
  return true;
}

bool RendererImpl::openDisplay(WindowInfo* window, const char* driverName) {
  const char* name = driverNameOr(driverName, "JDRAW_DISPLAY_DRIVER", "DX8");
  DisplayDriver* driver = static_cast<DisplayDriver*>(J::DriverManager::lookup("Display", name));
  if (!driver) {
    JDRAW_LOG_ERROR("Draw::Renderer: can't find display driver: %s", name);
    return false;
  }
  device_ = driver->open(window, events_.get());
  // A driver can return a device that failed to open; it is deleted below and the pointer cleared,
  // so the destructor does not delete it again.
  if (device_ && device_->isOpen()) return true;
  JDRAW_LOG_ERROR("Draw::Renderer: can't open display driver: %s", name);
  delete device_;
  device_ = nullptr;
  return false;
}

void RendererImpl::allocateComposedHandles() {
  view_ = maths_->allocMatrix();
  projection_ = maths_->allocMatrix();
  worldToWindow_ = maths_->allocMatrix();
  modelToWindow_ = maths_->allocMatrix();
}

void RendererImpl::close() {
  // Cleared before the window buffer is deleted, so that bufferChanged cannot match a buffer that
  // is going away.
  current_ = nullptr;
  delete windowBuffer_;
  windowBuffer_ = nullptr;
  // The shadow renderer is released while the device is still open. The device object itself lives
  // on until the destructor, after the assets.
  shadows_.reset();
  if (device_) device_->close();
  closed_ = true;
}

Buffer* RendererImpl::windowBuffer() { return windowBuffer_; }

InputDriver* RendererImpl::openInputDriver(const char* driverName) {
  const char* name = driverNameOr(driverName, "JDRAW_INPUT_DRIVER", "Win32");
  InputDriver* driver = static_cast<InputDriver*>(J::DriverManager::lookup("Input", name));
  if (driver && driver->ready()) return driver;
  JDRAW_LOG_ERROR("Draw::Renderer: can't open input driver: %s", name);
  return nullptr;
}

// Null before the window buffer exists and again after close.
OSWindow* RendererImpl::osWindow() const { return windowBuffer_ ? windowBuffer_->display()->osDevice() : nullptr; }

Utils::Ref<InputDevice> RendererImpl::openInputDevice(const char* driverName, void* value) {
  Utils::MemoryColor color(kRendererColor);
  InputDriver* driver = openInputDriver(driverName);
  if (!driver) return {};
  Utils::Ref<InputDevice> device = driver->open(osWindow(), value, events_.get());
  // A device that did not open is released here with its last reference, and the caller gets an
  // empty one.
  if (!device || !device->isOpen()) return {};
  return device;
}

void RendererImpl::attachInput(const char* driverName, void* value, void* secondValue) {
  Utils::MemoryColor color(kRendererColor);
  InputDriver* driver = openInputDriver(driverName);
  if (driver) driver->attach(osWindow(), value, events_.get(), secondValue);
}

void RendererImpl::setBuffer(Buffer* buffer) {
  BufferImpl* target = static_cast<BufferImpl*>(buffer);
  // Setting the current buffer again costs nothing, but it also sends no boxes; changes to its top
  // entry go through bufferChanged.
  if (target == current_) return;
  current_ = target;
  current_->becomeTarget();
  sendBoxes(true);
}

Buffer* RendererImpl::buffer() { return current_; }

void RendererImpl::bufferChanged(BufferImpl* buffer, bool withViewport) {
  // A buffer that is not current needs nothing now, because setBuffer sends its boxes when its
  // turn comes.
  if (buffer == current_) sendBoxes(withViewport);
}

void RendererImpl::sendBoxes(bool withViewport) {
  const ViewportEntry& top = current_->top();
  if (withViewport) pipeline_->setViewport(top.viewport);
  pipeline_->setClip(top.clip);
  // Needed even when only the clip box was sent; the projection is composed again for the current
  // top entry.
  recompose(kProjectionMatrix);
}

void RendererImpl::restoreState() {
  if (current_) sendBoxes(true);
  // Marks both matrices as changed, so they are sent with a later draw instead of here.
  textureDirty_ = modelDirty_ = true;
  recompose(kViewMatrix);
  device_->setCoordinateSystem(coordinateSystem_);
  // clipping_ is the renderer's own record of the switch, so the device is told directly and the
  // record stays as it is.
  if (clipping_) {
    device_->enable(kClipping);
  } else {
    device_->disable(kClipping);
  }
  pipeline_->setLightingOptions(lightingOptions_);
  pipeline_->setAmbient(Maths::Color4b(ambient_));
  pipeline_->setFogColor(fogColor_);
  pipeline_->setFogStart(fogStart_);
  pipeline_->setFogEnd(fogEnd_);
}

void RendererImpl::setMaterialOverride(unsigned int index, float value) {
  if (index >= kOverrideCount) {
    JDRAW_LOG_ERROR("Draw::Renderer: no material override %u", index);
    return;
  }
  // Indices run from 0 to 16, so the shift stays inside the 32-bit mask.
  overrideMask_ |= 1u << index;
  overrideValues_[index] = value;
}

// The values may stay: overridden reads one only when its bit is set.
void RendererImpl::clearMaterialOverrides() { overrideMask_ = 0; }

void RendererImpl::setCoordinateSystem(unsigned int system) {
  if (system == coordinateSystem_) return;
  coordinateSystem_ = system;
  // After close the value is only stored, as with the pipeline setters.
  if (!closed_) device_->setCoordinateSystem(system);
}

unsigned int RendererImpl::coordinateSystem() { return coordinateSystem_; }

void RendererImpl::setRenderOption(unsigned int option) {
  // Caps the number of palette matrices a RenderState copies: 300 becomes 256, which keeps its
  // loop inside palette_.
  renderOption_ = option < kFullPalette ? option : kFullPalette;
}

unsigned int RendererImpl::renderOption() { return renderOption_; }

void RendererImpl::setPaletteMatrix(unsigned char index, unsigned short handle) {
  // An unsigned char reaches 255 at most, exactly the last entry, so no range check is needed.
  palette_[index] = handle;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setPaletteMatrix(index, handle);
}

unsigned short RendererImpl::paletteMatrix(unsigned char index) { return palette_[index]; }

void RendererImpl::setAmbient(const Maths::Vec3<float>& color) {
  ambient_ = color;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setAmbient(Maths::Color4b(color));
}

Maths::Vec3<float> RendererImpl::ambient() { return ambient_; }

void RendererImpl::setLightingOptions(unsigned int options) {
  lightingOptions_ = options;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setLightingOptions(options);
}

unsigned int RendererImpl::lightingOptions() { return lightingOptions_; }

void RendererImpl::setFogColor(const Maths::Color4b& color) {
  fogColor_ = color;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setFogColor(color);
}

void RendererImpl::setFogStart(float distance) {
  fogStart_ = distance;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setFogStart(distance);
}

void RendererImpl::setFogEnd(float distance) {
  fogEnd_ = distance;
  if (TandLPipeline* pipeline = livePipeline()) pipeline->setFogEnd(distance);
}

Maths::Color4b RendererImpl::fogColor() { return fogColor_; }

float RendererImpl::fogStart() { return fogStart_; }

float RendererImpl::fogEnd() { return fogEnd_; }

unsigned int RendererImpl::queryDevice(unsigned int query) { return device_->queryDevice(query); }

int RendererImpl::deviceLimit() { return device_->deviceLimit(); }

void RendererImpl::enable(unsigned int feature) {
  device_->enable(feature);
  // Only the clipping switch is remembered, for drawModel's bounds test and for restoreState;
  // other features go to the device without a record here.
  if (feature == kClipping) clipping_ = true;
}

void RendererImpl::disable(unsigned int feature) {
  device_->disable(feature);
  if (feature == kClipping) clipping_ = false;
}

unsigned int RendererImpl::openWithWindow(WindowClient* client, void* value) {
  return client->open(value, osWindow());
}

void RendererImpl::swap() {
  // A true result means the device lost its state, so everything stored is sent again before the
  // next draw.
  if (current_->present()) restoreState();
  // Presenting a texture buffer is not counted as a frame.
  if (current_ == windowBuffer_) ++frames_;
}

void RendererImpl::clear(unsigned int flags) { current_->clear(flags); }


unsigned int RendererImpl::primitiveCount() { return primitives_; }

void RendererImpl::resetPrimitiveCount() { primitives_ = 0; }

unsigned int RendererImpl::modelCount() { return models_; }

void RendererImpl::resetModelCount() { models_ = 0; }

unsigned int RendererImpl::matrixUpdateCount() { return matrixUpdates_; }

void RendererImpl::resetMatrixUpdateCount() { matrixUpdates_ = 0; }

unsigned int RendererImpl::frameCount() { return frames_; }

void RendererImpl::resetFrameCount() { frames_ = 0; }

bool RendererImpl::getEvent(Event& out, bool wait) {
  // A count of 1 means only the renderer holds the queue. The call then returns false without
  // touching out, even when asked to wait.
  if (events_->refCount() <= 1) return false;
  events_->get(out, wait);
  return true;
}

}  // namespace Draw
