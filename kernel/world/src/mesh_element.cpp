/*
 * Draws triangles that share one surface, through a renderer model made over vertices the caller
 * supplies. The constructor picks the shader and lighting bits, and triangles are then added to or
 * cleared from the model. render adds those bits to the cache's light options, lets a body's
 * overrides swap the shader, and issues the draw between the shader's startRendering and
 * endRendering.
 */
#include "jkworld/mesh_element.h"

#include "jdraw/renderer.h"
#include "jkworld/body.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_shader.h"
#include "jkworld/surface.h"

namespace {

const unsigned int kTriangles = 2;
const unsigned int kNoAmbient = 2;
const unsigned int kNoDiffuse = 4;

// The surface's own shader object, or a new one stored as its cache object.
CacheShader* shaderOfSurface(JtSurface& surface, JtGeomCache* cache) {
  if (surface.cacheObject()) return surface.cacheObject();
  // Both protectors live until the CacheShader constructor has returned, so the raw pointers stay
  // held during that call; a missing texture is passed as null.
  JtProtector<JtTextureEffect> texture;
  JtProtector<JtTextureEffect> specular;
  if (surface.texture().valid()) texture = JtProtector<JtTextureEffect>(surface.texture().demand());
  if (surface.specularTexture().valid()) specular = JtProtector<JtTextureEffect>(surface.specularTexture().demand());
  return new CacheShader(&surface, texture.valid() ? &*texture : nullptr, specular.valid() ? &*specular : nullptr,
                         cache, surface.additiveBlend(), true, false);
}

}  // namespace

MeshElement::MeshElement(Draw::VertexArray* vertices, JtGeomCache* cache, const JtOIDRef<JtSurface>& surface)
    : CacheObject(cache), model_(cache->renderer()->createModel(vertices, kTriangles, 0)) {
  JtProtector<JtSurface> pinned;
  if (surface.valid()) pinned = JtProtector<JtSurface>(surface.demand());
  if (!pinned.valid()) {
    shader_ = cache->defaultShader();
    return;
  }
  shader_ = shaderOfSurface(*pinned, cache);
  if (!pinned->useAmbient()) lightingBits_ |= kNoAmbient;
  if (!pinned->useDiffuse()) lightingBits_ |= kNoDiffuse;
}

MeshElement::~MeshElement() = default;

void MeshElement::addTriangle(unsigned int v0, unsigned int v1, unsigned int v2) {
  if (model_) {
    // Indices are cut to 16 bits, so they must stay below 65536: 65536 itself would become vertex
    // 0.
    model_->add(static_cast<unsigned short>(v0), static_cast<unsigned short>(v1), static_cast<unsigned short>(v2));
  }
}

void MeshElement::clearTriangles() {
  if (model_) model_->resize(0);
}

CacheShader* MeshElement::shaderFor(CacheBody* body) const {
  if (!body || !body->body()->hasOverrides()) return shader_.get();
  // The lookup key is the surface of the element's own shader, which remains the answer when
  // nothing replaces it.
  const JtOIDRef<JtSurface> replaced = body->body()->getOverride(shader_->surface());
  if (!replaced.valid()) return shader_.get();
  JtProtector<JtSurface> surface(replaced.demand());
  return surface.valid() ? shaderOfSurface(*surface, cache_) : shader_.get();
}

bool MeshElement::render(CacheBody* body, const JtFadeData* fade, bool clip) {
  if (!model_) return true;
  Draw::Renderer* renderer = cache_->renderer();
  // A box classified as 0 is skipped and still counts as success, as does a missing model.
  if (clip && boundsTest_ && renderer->classifyBox(model_->bounds()) == 0) return true;
  renderer->setLightingOptions(cache_->lightOptions() | lightingBits_);
  CacheShader* shader = shaderFor(body);
  Draw::Shader* drawShader = shader->startRendering(body, fade);
  unsigned int result = 0;
  if (cache_->lighting()) {
    result = renderer->drawModel(model_.get(), drawShader, shader->material(), body ? body->lightList() : nullptr, body);
  } else {
    result = renderer->drawModel(model_.get(), drawShader, nullptr, nullptr, body);
  }
  shader->endRendering(fade);
  // Read as signed, 0 is success and a code with the top bit set, such as 0x80000000, is failure.
  return static_cast<int>(result) >= 0;
}
