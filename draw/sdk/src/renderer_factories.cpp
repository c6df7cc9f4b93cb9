/*
 * Makes the renderer's resources by wrapping an object from the device or the pipeline in an
 * implementation class. Most methods follow one path: ask for the inner object, return null if
 * there is none, then build the wrapper. Running out of memory is turned into a null result, and
 * an inner object without a wrapper is released on the way out. Callers must therefore test what
 * they get.
 */
#include <memory>
#include <new>

#include "jdraw/simple_shader.h"
#include "jutils/memory_allocator.h"
#include "light_impl.h"
#include "renderer_impl.h"
#include "shader_impl.h"
#include "texture_impl.h"
#include "vertex_array_impl.h"

namespace Draw {

namespace {

const int kRendererColor = 1;
const int kTextureColor = 2;

}  // namespace

Buffer* RendererImpl::createTextureBuffer(unsigned int width, unsigned int height, unsigned int /*unused*/,
                                          Texture** texture) {
  try {
    BufferImpl* buffer = BufferImpl::createTextureBuffer(this, width, height);
    // The texture pointer is optional; when given, it is written on failure as well, so the caller
    // never reads a stale value.
    if (texture) *texture = buffer ? buffer->texture() : nullptr;
    return buffer;
  } catch (const std::bad_alloc&) {
    if (texture) *texture = nullptr;
    return nullptr;
  }
}

VertexArray* RendererImpl::createVertexArray(unsigned int format, unsigned int count) {
  Utils::MemoryColor color(kRendererColor);
  std::unique_ptr<VertexArrayImpl> array;
  try {
    // The unique_ptr owns the array until resize has succeeded; if resize throws, the array is
    // freed before null is returned.
    array.reset(new VertexArrayImpl(this, format));
    array->resize(count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return array.release();
}

Shader* RendererImpl::createShaderWithTexture(Texture* texture) {
  Shader* shader = createShader();
  // The texture goes into stage 0; a failed createShader passes through as null.
  if (shader) shader->setStage(0, ShaderStage(texture));
  return shader;
}

Shader* RendererImpl::createShader() {
  Utils::MemoryColor color(kRendererColor);
  // Declared outside the try so that the handler can delete it when building the wrapper throws.
  // It is still null if the device call itself threw, and deleting null does nothing.
  SimpleShader* display = nullptr;
  try {
    device_->createShader(&display);
    if (!display) return nullptr;
    return new ShaderImpl(this, display);
  } catch (const std::bad_alloc&) {
    delete display;
    return nullptr;
  }
}

Texture* RendererImpl::createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose) {
  Utils::MemoryColor color(kTextureColor);
  try {
    // A counted reference releases the display texture by itself on every way out, so this handler
    // has no delete.
    Utils::Ref<DisplayTexture> display;
    device_->createTexture(levels, format, purpose, display);
    if (!display) return nullptr;
    return new TextureImpl(this, display.get(), format->hasAlpha());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Material* RendererImpl::createMaterial() {
  Utils::MemoryColor color(kRendererColor);
  SimpleMaterial* material = nullptr;
  try {
    // Materials, lights and light lists come from the pipeline, whereas shaders and textures come
    // from the device. overridden relies on the null result here to fall back to the caller's
    // material.
    pipeline_->createMaterial(&material);
    if (!material) return nullptr;
    return new MaterialImpl(material);
  } catch (const std::bad_alloc&) {
    delete material;
    return nullptr;
  }
}

Light* RendererImpl::createLight(LightType type) {
  Utils::MemoryColor color(kRendererColor);
  SimpleLight* light = nullptr;
  try {
    pipeline_->createLight(type, &light);
    if (!light) return nullptr;
    return new LightImpl(light);
  } catch (const std::bad_alloc&) {
    delete light;
    return nullptr;
  }
}

LightList* RendererImpl::createLightList() {
  Utils::MemoryColor color(kRendererColor);
  SimpleLightList* list = nullptr;
  try {
    pipeline_->createLightList(&list);
    if (!list) return nullptr;
    return new LightListImpl(this, list);
  } catch (const std::bad_alloc&) {
    delete list;
    return nullptr;
  }
}

}  // namespace Draw
