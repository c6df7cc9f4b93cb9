/*
 * Keeps the application settings and passes the frame rate and cache size on to the running
 * application. Each setter ignores an equal value, stores a new one, then emits its own signal
 * and, through markChanged(), the general changed(). The value is stored before any signal goes
 * out, so a slot that asks the object sees the new one.
 */
#include "prefs/j_app_pref.h"

#include "jemanager/plugin_tool.h"
#include "jserver/application.h"
#include "prefs/pref_values.h"

namespace JEditor {

namespace {

// The cache size is kept in megabytes and multiplied out in unsigned arithmetic: the most, 512,
// gives 536870912 bytes and fits in 32 bits, while 4096 would wrap to 0.
constexpr unsigned int kMegabyte = 1u << 20;
// The ranges of the page's fields; a target of 0 frames a second runs unpaced.
constexpr unsigned int kMostFPS = 199;
constexpr unsigned int kMostScopeRadius = 99;
constexpr unsigned int kMostCacheSize = 512;

}  // namespace

// Hands the defaults to the application directly. The setters return early on an equal value, so a
// stored value that matches the default would otherwise never reach it.
JAppPref::JAppPref() {
  J::Application::app().setTargetFPS(static_cast<float>(targetFPS_));
  J::Application::app().setObjectCacheSize(objectCacheSize_ * kMegabyte);
  registerWithEditor(this);
}

QString JAppPref::name() { return QStringLiteral("Core/Application"); }

// loading_ holds back only changed(). The signals of the single settings still go out, so their
// listeners follow the loaded values.
void JAppPref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setTargetFPS(storedUInt(bag, "TargetFPS", kDefaultTargetFPS, 0, kMostFPS));
  setScopeRadius(storedUInt(bag, "ScopeRadius", kDefaultScopeRadius, 0, kMostScopeRadius));
  setObjectCacheSize(storedUInt(bag, "ObjectCacheSize", kDefaultObjectCacheSize, 0, kMostCacheSize));
  setPreloadScenes(storedBool(bag, "PreloadScenes", true));
  setWarnOnLoadStalls(storedBool(bag, "WarnOnLoadStalls", false));
  loading_ = false;
}

Utils::Ref<PropertyBag> JAppPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt("TargetFPS", targetFPS_);
  bag->setUInt("ScopeRadius", scopeRadius_);
  bag->setUInt("ObjectCacheSize", objectCacheSize_);
  bag->setBool("PreloadScenes", preloadScenes_);
  bag->setBool("WarnOnLoadStalls", warnOnLoadStalls_);
  return bag;
}

// Takes any number, as the range is checked only for stored values in read().
void JAppPref::setTargetFPS(unsigned int framesPerSecond) {
  if (framesPerSecond == targetFPS_) return;
  targetFPS_ = framesPerSecond;
  J::Application::app().setTargetFPS(static_cast<float>(framesPerSecond));
  emit changedTargetFPS(framesPerSecond);
  markChanged();
}

// Nothing is passed to the application here; listeners learn of the radius through the signal.
void JAppPref::setScopeRadius(unsigned int radius) {
  if (radius == scopeRadius_) return;
  scopeRadius_ = radius;
  emit changedScopeRadius(radius);
  markChanged();
}

// The signal and the bag carry megabytes; only the application gets bytes.
void JAppPref::setObjectCacheSize(unsigned int megabytes) {
  if (megabytes == objectCacheSize_) return;
  objectCacheSize_ = megabytes;
  J::Application::app().setObjectCacheSize(megabytes * kMegabyte);
  emit changedObjectCacheSize(megabytes);
  markChanged();
}

void JAppPref::setPreloadScenes(bool on) {
  if (on == preloadScenes_) return;
  preloadScenes_ = on;
  emit changedPreloadScenes(on);
  markChanged();
}

void JAppPref::setWarnOnLoadStalls(bool on) {
  if (on == warnOnLoadStalls_) return;
  warnOnLoadStalls_ = on;
  emit changedWarnOnLoadStalls(on);
  markChanged();
}

// Emits the general signal for changes made outside read(), so that loading settings does not
// count as editing them.
void JAppPref::markChanged() {
  if (!loading_) emit changed();
}

}  // namespace JEditor
