// Which engine animation drives a group, a cluster instance or a shader's texture, and playing one or every
// animation forwards or backwards for the editor's animation preview. `backwards` swaps the start and end
// times.
#pragma once

#include "jewidgets/export.h"
#include "jserver/animation.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/mesh.h"
#include "jserver/playback.h"
#include "jserver/texture.h"

namespace JEditor {

struct JEWIDGETS_API JAnimHelpers2 {
  JAnimHelpers2& operator=(const JAnimHelpers2&) = default;

  static const char* const kHeartSuffix;
  static const char* const kHeartRelSuffix;

  // The nearest group from this one up that has both a bundle and an animation of its name; empty for a
  // group made only in memory.
  static J::Group animHeart(const J::Group& group);
  static bool animatedGroup(const J::Group& group);
  static bool animatedCluster(const J::ClusterInstance& ci);
  static bool animatedTexture(const J::Shader& shader);
  // A new playback bound to what the animation drives by its name: a bundle, a cluster instance, or a group
  // named before a heart suffix. Empty when it drives none.
  static J::Playback playback(const J::Animation& anim);
  static bool isGeomAnim(const J::Animation& anim);

  static void playAnim(const J::Animation& anim, J::Playback& playback, bool backwards, float start, float end);
  static void playAnim(const J::Animation& anim, bool backwards, float start, float end);
  // The animation of the group's heart, through a playback bound to the heart's bundle.
  static void playGroupAnim(const J::Group& group, bool backwards);
  static void playClusterAnim(J::ClusterInstance ci, bool backwards);
  // Every animation of every open database.
  static void playAllAnims(bool backwards);

  static void animateTexture(bool backwards, const J::Instance& instance, const J::Shader& shader,
                             J::Texture texture, const J::Animation& anim);
  // The animation named after the shader plays its diffuse texture, when anim is empty or that animation.
  static void animateTexture(bool backwards, const J::Instance& instance, const J::Shader& shader,
                             const J::Animation& anim);
  // Each distinct shader of the triangles, once.
  static void animateTextures(bool backwards, const J::Instance& instance, J::TriangleIterator triangles,
                              const J::Animation& anim);
  static void animateTextures(bool backwards, const J::Instance& instance, const J::Mesh& mesh,
                              const J::Animation& anim);
  // Meshes, level-of-detail holders and clusters, recursively.
  static void animateTextures(bool backwards, const J::Instance& instance, const J::Geom& geom,
                              const J::Animation& anim);
  // Over the geometry of every instance of every open database.
  static void animateTextures(bool backwards, const J::Animation& anim);
};

}  // namespace JEditor
