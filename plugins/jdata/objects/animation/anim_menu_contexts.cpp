/*
 * Carries out the menu entries built in anim_menus.cpp. Each context stores its engine handles
 * when the menu is built, so a slot acts on what was clicked then, whatever is selected later. The
 * play slots hold a BusyMark while JAnimHelpers2 runs, and the flag they pass is true for
 * backwards.
 */
#include "animation/anim_menu_contexts.h"

#include "animation/animations_tab.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/animation.h"

namespace JEditor {

AnimMenuGeomContext::AnimMenuGeomContext(const J::Group& heart) : heart_(heart) {}
AnimMenuGeomContext::~AnimMenuGeomContext() = default;

void AnimMenuGeomContext::onPlayGeometryAnim() {
  BusyMark busy;
  JAnimHelpers2::playGroupAnim(heart_, false);
}

void AnimMenuGeomContext::onPlayGeometryAnimBackwards() {
  BusyMark busy;
  JAnimHelpers2::playGroupAnim(heart_, true);
}

void AnimMenuGeomContext::onAnimateGeometry() { showHeartAnimationsTab(heart_); }

AnimMenuClusterContext::AnimMenuClusterContext(const J::ClusterInstance& cluster) : cluster_(cluster) {}
AnimMenuClusterContext::~AnimMenuClusterContext() = default;

void AnimMenuClusterContext::onPlayGeometryAnim() {
  BusyMark busy;
  JAnimHelpers2::playClusterAnim(cluster_, false);
}

void AnimMenuClusterContext::onPlayGeometryAnimBackwards() {
  BusyMark busy;
  JAnimHelpers2::playClusterAnim(cluster_, true);
}

void AnimMenuClusterContext::onAnimateGeometry() { showAnimationsTab(cluster_); }

AnimMenuShaderContext::AnimMenuShaderContext(const J::Shader& shader, const J::Instance& instance)
    : shader_(shader), instance_(instance) {}
AnimMenuShaderContext::~AnimMenuShaderContext() = default;

void AnimMenuShaderContext::onAnimateShader() {
  BusyMark busy;
  // No particular animation is named: an empty handle goes along with the shader, whose own
  // animation is the one meant.
  JAnimHelpers2::animateTexture(false, instance_, shader_, J::Animation());
}

}  // namespace JEditor
