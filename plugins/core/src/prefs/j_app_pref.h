// The plug-in's application preferences, page "Core/Application": the engine's target frame rate, the radius
// of the scope kept round the active camera, the object cache's size in MB, whether the screen preloads
// scene data, and whether stalls of the loader are warned of. The frame rate and the cache size go to the
// run time as they change; bad stored values read as the defaults.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JAppPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kDefaultTargetFPS = 60;
  static constexpr unsigned int kDefaultScopeRadius = 2;
  static constexpr unsigned int kDefaultObjectCacheSize = 64;

  // The plug-in's one instance.
  static JAppPref& instance();

  JAppPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  unsigned int targetFPS() const { return targetFPS_; }
  unsigned int scopeRadius() const { return scopeRadius_; }
  unsigned int objectCacheSize() const { return objectCacheSize_; }
  bool preloadScenes() const { return preloadScenes_; }
  bool warnOnLoadStalls() const { return warnOnLoadStalls_; }

 public slots:
  void setTargetFPS(unsigned int framesPerSecond);
  void setScopeRadius(unsigned int radius);
  void setObjectCacheSize(unsigned int megabytes);
  void setPreloadScenes(bool on);
  void setWarnOnLoadStalls(bool on);

 signals:
  void changedTargetFPS(unsigned int framesPerSecond);
  void changedScopeRadius(unsigned int radius);
  void changedObjectCacheSize(unsigned int megabytes);
  void changedPreloadScenes(bool on);
  void changedWarnOnLoadStalls(bool on);

 private:
  void markChanged();

  unsigned int targetFPS_ = kDefaultTargetFPS;
  unsigned int scopeRadius_ = kDefaultScopeRadius;
  unsigned int objectCacheSize_ = kDefaultObjectCacheSize;
  bool preloadScenes_ = true;
  bool warnOnLoadStalls_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
