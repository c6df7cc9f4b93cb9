// The animation of an animated texture map: its coordinate transform sampled every frame and thinned under
// the default tolerances, written into tracks 0 to 2 of the animation named after the shader.
#include "anim/pending_anim.h"
#include "exporter_log.h"
#include "materials/material_desc.h"
#include "maxsdk/material.h"

void MaterialDesc::exportTextureAnimation(Texmap* map, const J::TextureEffect& texture, const char* shaderName) {
  if (!map || !map->IsAnimated() || !texture.valid()) return;
  EXPORTER_INFO("Texture Animation found for '%s'", shaderName);
  Utils::Ref<PendingAnim> anim = new PendingAnim(texture);
  anim->tolerances = JServerHelpers::AnimEps::create(2, false);
  anim->sampleTextureTransform(map);
  if (!anim->reduce()) return;
  J::Animation animation = findOrCreateAnimation(shaderName);
  if (!animation.valid()) {
    EXPORTER_ERROR("Failed to create Animation for Texture '%s'", shaderName);
    return;
  }
  J::TextureEffect(texture).addAsset(animation);
  animation.open();
  anim->writeKeys(animation, 0, 1, 2);
  animation.close();
}
