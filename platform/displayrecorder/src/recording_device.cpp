/*
 * Stands in for a display device by logging each operation instead of rendering it. Create methods
 * consult the script and the limits, make a recording object or null, and then log the request
 * with the result's name; draw and state methods only log, naming the objects they receive. The
 * device is its own pipeline, so display and pipeline calls appear under one name in a single
 * sequence. Matrices are logged by value as well as by handle, which lets a test check what was in
 * force at that moment.
 */
#include "recording_device.h"

#include <cstdio>

#include "jmaths/maths_manager.h"
#include "recording_buffer.h"
#include "recording_dynamic_model.h"
#include "recording_light.h"
#include "recording_light_list.h"
#include "recording_material.h"
#include "recording_model.h"
#include "recording_primitive_array.h"
#include "recording_shader.h"
#include "recording_texture.h"
#include "recording_vertex_array.h"

namespace DisplayRecorder {

namespace {

// A value outside the four types gives "?", so the log line is still written.
const char* matrixName(Draw::MatrixType type) {
  switch (type) {
    case Draw::kModelMatrix: return "model";
    case Draw::kTextureMatrix: return "texture";
    case Draw::kViewMatrix: return "view";
    case Draw::kProjectionMatrix: return "projection";
  }
  return "?";
}

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// The name is filed under the DisplayDevice pointer, since the address may differ between the
// device's base classes.
RecordingDevice::RecordingDevice(Draw::EventQueue* events)
    : events_(events), recorded_("device", static_cast<Draw::DisplayDevice*>(this)) {}

RecordingDevice::~RecordingDevice() = default;

// Answers from the script alone, so close() does not change it. Like pipeline, deviceLimit and
// maxLights, this query leaves no line in the log.
bool RecordingDevice::isOpen() { return !script().deviceClosed; }

void RecordingDevice::close() {
  recorded_.record("close()");
  // The queue belongs to the caller, and the device drops its pointer here.
  events_ = nullptr;
}

Draw::TandLPipeline* RecordingDevice::pipeline() { return this; }

bool RecordingDevice::present() {
  recorded_.record("present()");
  // The answer is read at each call, so a test can make one frame report a reset and the next one
  // not.
  return script().presentResets;
}

void RecordingDevice::flush() { recorded_.record("flush()"); }

unsigned int RecordingDevice::enable(unsigned int feature) {
  recorded_.record("enable(%u)", feature);
  return 0;
}

unsigned int RecordingDevice::disable(unsigned int feature) {
  recorded_.record("disable(%u)", feature);
  return 0;
}

Draw::DisplayBuffer* RecordingDevice::createBackBuffer(Draw::WindowInfo* /*window*/, const char* name,
                                                       unsigned int width, unsigned int height, unsigned int depth,
                                                       bool fullScreen, Utils::Ref<Draw::DisplayBuffer>& out) {
  // Each dimension is overridden by itself: a scripted width of 640 and height of 0 turn a request
  // for 800 x 600 into 640 x 600.
  const Script& answers = script();
  const unsigned int madeWidth = answers.backBufferWidth ? answers.backBufferWidth : width;
  const unsigned int madeHeight = answers.backBufferHeight ? answers.backBufferHeight : height;
  out = new RecordingBuffer(RecordingBuffer::kWindow, madeWidth, madeHeight);
  // The log shows the size asked for, not the size made. The buffer must exist before this line,
  // because its name ends the entry.
  recorded_.record("createBackBuffer(%s, %u, %u, %u, %s) %s", name ? name : "null", width, height, depth,
                   flag(fullScreen), nameOf(out.get()).c_str());
  return out.get();
}

Draw::DisplayBuffer* RecordingDevice::createTextureBuffer(unsigned int width, unsigned int height,
                                                          Image::Format* /*format*/,
                                                          Utils::Ref<Draw::DisplayBuffer>& out) {
  out = new RecordingBuffer(RecordingBuffer::kTextureTarget, width, height);
  recorded_.record("createTextureBuffer(%u, %u) %s", width, height, nameOf(out.get()).c_str());
  return out.get();
}

Draw::DisplayBuffer* RecordingDevice::createShadowBuffer(unsigned int width, unsigned int height,
                                                         Utils::Ref<Draw::DisplayBuffer>& out) {
  // A refusal leaves the caller's reference empty, and the entry then ends in "null".
  out = script().shadowBuffers ? new RecordingBuffer(RecordingBuffer::kShadowMap, width, height) : nullptr;
  recorded_.record("createShadowBuffer(%u, %u) %s", width, height, nameOf(out.get()).c_str());
  return out.get();
}

Draw::DisplayTexture* RecordingDevice::createTexture(unsigned int levels, Image::Format* format,
                                                     Draw::TexturePurpose purpose,
                                                     Utils::Ref<Draw::DisplayTexture>& out) {
  // A missing format or too many levels gives null rather than an error. The format is tested
  // again in the log call, which writes 0 for a missing one.
  const bool possible = format && levels <= RecordingTexture::kMaximumLevels;
  out = possible ? new RecordingTexture(levels, format) : nullptr;
  recorded_.record("createTexture(%u, %u, %u) %s", levels, format ? format->type() : 0u, purpose,
                   nameOf(out.get()).c_str());
  return out.get();
}

Draw::SimpleShader* RecordingDevice::createShader(Draw::SimpleShader** out) {
  *out = new RecordingShader;
  // Constructing the shader filed its name, so it can be looked up here.
  recorded_.record("createShader() %s", nameOf(*out).c_str());
  return *out;
}

void RecordingDevice::createVertexArray(unsigned int format, unsigned int count,
                                        Utils::Ref<Draw::SimpleVertexArray>& out) {
  // The script can refuse every array; otherwise only the count limits creation, and the format is
  // not checked.
  const bool possible = script().vertexArrays && count <= RecordingVertexArray::kMaximumCount;
  out = possible ? new RecordingVertexArray(format, count) : nullptr;
  recorded_.record("createVertexArray(0x%X, %u) %s", format, count, nameOf(out.get()).c_str());
}

void RecordingDevice::createPrimitiveArray(unsigned int type, unsigned int count, Draw::SimplePrimitiveArray** out) {
  *out = type < Draw::kParticles ? new RecordingPrimitiveArray(type, count) : nullptr;
  // Types from kParticles upwards have no primitive array: they leave null in the caller's
  // pointer, and the refused request is logged all the same.
  recorded_.record("createPrimitiveArray(%u, %u) %s", type, count, nameOf(*out).c_str());
}

Draw::SimpleModel* RecordingDevice::createModel(Utils::Ref<Draw::SimpleVertexArray> vertices,
                                                const unsigned short* indices, unsigned int type, unsigned int count,
                                                Draw::SimpleModel** out) {
  // Indices may be missing only when the type and count need none. An empty vertex reference or a
  // type from kParticles upwards also gives null.
  const bool possible = vertices && type < Draw::kParticles && (indices || Draw::indexCount(type, count) == 0);
  *out = possible ? new RecordingModel(vertices, indices, type, count) : nullptr;
  recorded_.record("createModel(%s, %u, %u) %s", nameOf(vertices.get()).c_str(), type, count, nameOf(*out).c_str());
  return *out;
}

Draw::SimpleDynamicModel* RecordingDevice::createDynamicModel(unsigned int type, unsigned int format,
                                                              Draw::SimpleDynamicModel** out) {
  *out = new RecordingDynamicModel(type, format);
  recorded_.record("createDynamicModel(%u, 0x%X) %s", type, format, nameOf(*out).c_str());
  return *out;
}

void RecordingDevice::drawPrimitives(Draw::SimplePrimitiveArray* primitives, Draw::SimpleVertexArray* vertices,
                                     Draw::SimpleShader* shader, unsigned int first, unsigned int count,
                                     unsigned int lowestVertex, unsigned int highestVertex) {
  // Nothing is drawn and no range is checked: the numbers are logged as they came. The temporary
  // name strings live until the end of the whole call, so their C strings stay valid while the
  // line is formatted.
  recorded_.record("drawPrimitives(%s, %s, %s, %u, %u, %u, %u)", nameOf(primitives).c_str(),
                   nameOf(vertices).c_str(), nameOf(shader).c_str(), first, count, lowestVertex, highestVertex);
}

void RecordingDevice::setBuffer(Draw::DisplayBuffer* buffer) {
  recorded_.record("setBuffer(%s)", nameOf(buffer).c_str());
}

unsigned int RecordingDevice::setShadowBuffer(Draw::DisplayBuffer* shadow, unsigned int ignored,
                                              unsigned short matrix) {
  // The matrix is logged as a bare handle here, without its elements.
  recorded_.record("setShadowBuffer(%s, %u, %u)", nameOf(shadow).c_str(), ignored, matrix);
  return 0;
}

void RecordingDevice::setCoordinateSystem(unsigned int flag) { recorded_.record("setCoordinateSystem(%u)", flag); }

unsigned int RecordingDevice::queryDevice(unsigned int query) {
  recorded_.record("queryDevice(%u)", query);
  return 0;
}

int RecordingDevice::deviceLimit() { return -1; }

void RecordingDevice::setMatrix(unsigned short handle, Draw::MatrixType type) {
  // The elements are read now because the same handle may hold another matrix by the time a test
  // looks at the log.
  recorded_.record("setMatrix(%u, %s) %s", handle, matrixName(type), matrixText(handle).c_str());
}

void RecordingDevice::setPaletteMatrix(unsigned char index, unsigned short handle) {
  recorded_.record("setPaletteMatrix(%u, %u) %s", index, handle, matrixText(handle).c_str());
}

// Viewport and clip share recordBox, so their entries differ only in the operation's name.
void RecordingDevice::setViewport(const Maths::Box2<float>& viewport) { recordBox("setViewport", viewport); }

void RecordingDevice::setClip(const Maths::Box2<float>& clip) { recordBox("setClip", clip); }

void RecordingDevice::createLight(Draw::LightType type, Draw::SimpleLight** out) {
  *out = new RecordingLight(type);
  recorded_.record("createLight(%u) %s", type, nameOf(*out).c_str());
}

void RecordingDevice::createLightList(Draw::SimpleLightList** out) {
  *out = new RecordingLightList;
  recorded_.record("createLightList() %s", nameOf(*out).c_str());
}

void RecordingDevice::createMaterial(Draw::SimpleMaterial** out) {
  *out = new RecordingMaterial;
  recorded_.record("createMaterial() %s", nameOf(*out).c_str());
}

void RecordingDevice::setAmbient(const Maths::Color4b& color) {
  // Colours are logged as eight hexadecimal digits with leading zeros, so that equal colours give
  // equal text.
  recorded_.record("setAmbient(0x%08X)", color.value());
}

void RecordingDevice::setLightingOptions(unsigned int options) {
  recorded_.record("setLightingOptions(0x%X)", options);
}

void RecordingDevice::setFogColor(const Maths::Color4b& color) {
  recorded_.record("setFogColor(0x%08X)", color.value());
}

void RecordingDevice::setFogStart(float distance) { recorded_.record("setFogStart(%g)", distance); }

void RecordingDevice::setFogEnd(float distance) { recorded_.record("setFogEnd(%g)", distance); }

unsigned int RecordingDevice::maxLights() const { return script().maxLights; }

void RecordingDevice::textureTransform(bool enabled) { recorded_.record("textureTransform(%s)", flag(enabled)); }

void RecordingDevice::drawUntransformedPrimitives(Draw::SimplePrimitiveArray* primitives,
                                                  Draw::SimpleVertexArray* vertices, Draw::SimpleShader* shader,
                                                  Draw::SimpleMaterial* material, Draw::SimpleLightList* lights,
                                                  unsigned int firstVertex, unsigned int lastVertex) {
  // Null is allowed for every object and is logged as "null", so a draw without material or lights
  // can be told from one that has them.
  recorded_.record("drawUntransformedPrimitives(%s, %s, %s, %s, %s, %u, %u)", nameOf(primitives).c_str(),
                   nameOf(vertices).c_str(), nameOf(shader).c_str(), nameOf(material).c_str(),
                   nameOf(lights).c_str(), firstVertex, lastVertex);
}

// Gives the sixteen elements in memory order, separated by spaces: an identity matrix begins "[1 0
// 0 0 0 1". Without a maths manager, or when it has no matrix for the handle, the text is "[]", so
// logging works before the maths library is set up.
std::string RecordingDevice::matrixText(unsigned short handle) {
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const float* m = maths ? maths->matrixAt(handle) : nullptr;
  if (!m) return "[]";
  std::string text = "[";
  for (int i = 0; i < 16; ++i) {
    char element[32];
    // The space goes before every element but the first. %g writes at most six significant digits,
    // so 32 characters are ample, and values that differ only beyond that look the same in the
    // log.
    std::snprintf(element, sizeof element, i ? " %g" : "%g", m[i]);
    text += element;
  }
  return text + "]";
}

void RecordingDevice::recordBox(const char* operation, const Maths::Box2<float>& box) const {
  // The operation is passed as an argument and not as the format, so one format serves both
  // callers. The corners come out as x0, y0, x1, y1, not as a position and a size.
  recorded_.record("%s(%g, %g, %g, %g)", operation, box.x0, box.y0, box.x1, box.y1);
}

}  // namespace DisplayRecorder
