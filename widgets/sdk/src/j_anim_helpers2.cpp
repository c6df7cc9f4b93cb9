/*
 * Starts animations by pairing each one with the object that bears its name, giving that object a
 * new playback and running it over a time range, forwards or backwards. For geometry the target is
 * a bundle, a cluster instance or a group, found from the animation's name by playback(). For
 * textures the path runs the other way: an instance's geometry is walked down to its meshes, their
 * distinct shaders are gathered, and each shader's name leads to its animation. Targets that are
 * not found are passed over in silence.
 */
#include "jewidgets/j_anim_helpers2.h"

#include <vector>

#include "jewidgets/j_helpers.h"
#include "jewidgets/markup.h"
#include "jserver/cluster.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

// Writes rest only when the suffix matches: "wheel_heartAnim" with "_heartAnim" leaves "wheel". On
// a mismatch rest keeps its old content.
bool endsWith(const QByteArray& name, const char* suffix, QByteArray& rest) {
  if (!name.endsWith(suffix)) return false;
  rest = name.left(name.size() - int(qstrlen(suffix)));
  return true;
}

// The bundle comes in const, so setPlayback is called on a temporary copy of the handle.
J::Playback boundTo(const J::AnimationBundle& bundle) {
  J::Playback made = J::Playback::create();
  J::AnimationBundle(bundle).setPlayback(made);
  return made;
}

}  // namespace

const char* const JAnimHelpers2::kHeartSuffix = "_heartAnim";
const char* const JAnimHelpers2::kHeartRelSuffix = "_heartAnimRel";

// Climbs from the group itself towards the root and returns the nearest one whose name belongs to
// both a bundle and an animation. Only the starting group has to pass heavyObject; if it fails, or
// no ancestor qualifies, the result is an invalid group.
J::Group JAnimHelpers2::animHeart(const J::Group& group) {
  if (!heavyObject(group)) return J::Group();
  for (J::Group g = group; g.valid(); g = g.parent()) {
    const J::Text name = g.name();
    if (J::AnimationBundle::find(name).valid() && J::Animation::find(name).valid()) return g;
  }
  return J::Group();
}

bool JAnimHelpers2::animatedGroup(const J::Group& group) { return animHeart(group).valid(); }

bool JAnimHelpers2::animatedCluster(const J::ClusterInstance& ci) {
  return heavyObject(ci) && J::Animation::find(ci.name()).valid();
}

bool JAnimHelpers2::animatedTexture(const J::Shader& shader) { return J::Animation::find(shader.name()).valid(); }

// Tries the name as a bundle, then as a cluster instance, and last as a group with the heart
// suffix cut off, so an earlier kind wins when names coincide. Each successful call creates and
// binds a new playback; with no target the result is invalid and nothing is bound.
J::Playback JAnimHelpers2::playback(const J::Animation& anim) {
  const J::Text name = anim.name();
  const J::AnimationBundle bundle = J::AnimationBundle::find(name);
  if (bundle.valid()) return boundTo(bundle);
  J::ClusterInstance ci = J::ClusterInstance::find(name);
  if (ci.valid()) {
    J::Playback made = J::Playback::create();
    ci.setPlayback(made);
    return made;
  }
  const QByteArray full(static_cast<const char*>(name));
  QByteArray rest;
  // The order of the two tests does not matter, since a name ending in "_heartAnimRel" does not
  // end in "_heartAnim".
  if (endsWith(full, kHeartSuffix, rest) || endsWith(full, kHeartRelSuffix, rest)) {
    J::Group group = J::Group::find(rest.constData());
    if (group.valid()) {
      J::Playback made = J::Playback::create();
      group.setPlayback(made, 0);
      return made;
    }
  }
  return J::Playback();
}

// Answers by calling playback(), so a true result also means that the target has just been given a
// new playback.
bool JAnimHelpers2::isGeomAnim(const J::Animation& anim) { return playback(anim).valid(); }

void JAnimHelpers2::playAnim(const J::Animation& anim, J::Playback& playback, bool backwards, float start,
                             float end) {
  if (!anim.valid() || !playback.valid()) return;
  // Playing backwards swaps the two ends: a range of 0 to 2 is passed as 2, then 0.
  playback.playAnimation(J::Playback::kPlayNow, anim, 1.0f, 0.0f, backwards ? end : start, backwards ? start : end);
}

void JAnimHelpers2::playAnim(const J::Animation& anim, bool backwards, float start, float end) {
  J::Playback bound = playback(anim);
  if (bound.valid()) playAnim(anim, bound, backwards, start, end);
}

// Any group below the heart may be passed, because animHeart climbs to the one that carries the
// animation. The bundle is already known by then, so it is bound directly instead of through
// playback().
void JAnimHelpers2::playGroupAnim(const J::Group& group, bool backwards) {
  const J::Group heart = animHeart(group);
  if (!heart.valid()) return;
  const J::Text name = heart.name();
  const J::AnimationBundle bundle = J::AnimationBundle::find(name);
  const J::Animation anim = J::Animation::find(name);
  if (!bundle.valid() || !anim.valid()) return;
  J::Playback bound = boundTo(bundle);
  playAnim(anim, bound, backwards, anim.startTime(), anim.endTime());
}

void JAnimHelpers2::playClusterAnim(J::ClusterInstance ci, bool backwards) {
  const J::Animation anim = J::Animation::find(ci.name());
  if (!anim.valid()) return;
  J::Playback made = J::Playback::create();
  ci.setPlayback(made);
  playAnim(anim, made, backwards, anim.startTime(), anim.endTime());
}

// Animations without a geometry target, such as those named after a shader only, get an invalid
// playback and are skipped by playAnim.
void JAnimHelpers2::playAllAnims(bool backwards) {
  for (J::ObjectIterator it = J::ObjectIterator::create(J::Animation::classType(), J::Database()); it.valid();
       it.next()) {
    const J::Animation anim = J::Animation::cast(it.current());
    playAnim(anim, backwards, anim.startTime(), anim.endTime());
  }
}

void JAnimHelpers2::animateTexture(bool backwards, const J::Instance& instance, const J::Shader& shader,
                                   J::Texture texture, const J::Animation& anim) {
  J::Playback made = J::Playback::create();
  texture.setPlayback(instance, shader, made);
  if (made.valid()) playAnim(anim, made, backwards, anim.startTime(), anim.endTime());
}

void JAnimHelpers2::animateTexture(bool backwards, const J::Instance& instance, const J::Shader& shader,
                                   const J::Animation& anim) {
  const J::Texture texture = J::Texture::cast(shader.diffuseMap());
  const J::Animation named = J::Animation::find(shader.name());
  if (!texture.valid() || !named.valid()) return;
  // The argument acts as a filter: an invalid anim lets the shader play its own animation, while a
  // valid one must be that very animation.
  if (!anim.valid() || anim == named) animateTexture(backwards, instance, shader, texture, named);
}

void JAnimHelpers2::animateTextures(bool backwards, const J::Instance& instance, J::TriangleIterator triangles,
                                    const J::Animation& anim) {
  // Shaders are gathered before anything is played, because each animateTexture call binds a new
  // playback and a shader usually covers many triangles. Triangles with shaders A, B, A give two
  // calls, not three.
  std::vector<J::Shader> shaders;
  for (triangles.reset(); triangles.valid(); triangles.next()) {
    const J::Shader shader = triangles.shader();
    bool seen = false;
    for (const J::Shader& known : shaders) seen = seen || known == shader;
    if (!seen) shaders.push_back(shader);
  }
  for (const J::Shader& shader : shaders) animateTexture(backwards, instance, shader, anim);
}

void JAnimHelpers2::animateTextures(bool backwards, const J::Instance& instance, const J::Mesh& mesh,
                                    const J::Animation& anim) {
  animateTextures(backwards, instance, mesh.triangles(), anim);
}

// Dispatches on the exact class type and recurses until it reaches meshes: through every level of
// a LodHolder, and through the persistent parts under each transform of a Cluster. Other types are
// ignored.
void JAnimHelpers2::animateTextures(bool backwards, const J::Instance& instance, const J::Geom& geom,
                                    const J::Animation& anim) {
  const unsigned int type = geom.type();
  if (type == J::Mesh::classType()) {
    animateTextures(backwards, instance, J::Mesh::cast(geom), anim);
  } else if (type == J::LodHolder::classType()) {
    const J::LodHolder holder = J::LodHolder::cast(geom);
    for (unsigned int i = 0; i < holder.lodCount(); ++i) animateTextures(backwards, instance, holder.lod(i), anim);
  } else if (type == J::Cluster::classType()) {
    for (J::TransformIterator t = J::Cluster::cast(geom).transforms(); t.valid(); t.next()) {
      const J::List geoms = t.geoms();
      for (unsigned int i = 0; i < geoms.size(); ++i) {
        const J::Geom part = J::Geom::cast(geoms.at(i));
        if (heavyObject(part)) animateTextures(backwards, instance, part, anim);
      }
    }
  }
}

// Each instance class is iterated separately, and instances whose geometry is missing or not
// persistent are skipped.
void JAnimHelpers2::animateTextures(bool backwards, const J::Animation& anim) {
  const Utils::Vector<unsigned int> types = JHelpers::instanceClassTypes();
  for (unsigned int t = 0; t < types.count(); ++t) {
    for (J::ObjectIterator it = J::ObjectIterator::create(types[t], J::Database()); it.valid(); it.next()) {
      const J::Instance instance = J::Instance::cast(it.current());
      if (instance.valid() && heavyObject(instance.geom())) {
        animateTextures(backwards, instance, instance.geom(), anim);
      }
    }
  }
}

}  // namespace JEditor
