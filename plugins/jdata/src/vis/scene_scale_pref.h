// The scene scale of the open project, project page "Core/Scene Scale" (key "SceneScale"): the size of the
// scene's markers and of the moves made in the 3-D screen. It is above 0; a bad stored value, or none, reads
// as 1.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class SceneScalePref : public ProjPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr float kDefaultScale = 1.0f;

  // The plug-in's one instance.
  static SceneScalePref& instance();

  SceneScalePref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  float scale() const { return scale_; }
  // A scale not above 0, or not a number, is refused.
  void setScale(float scale);

 signals:
  // The scale changed, also by a project's reading.
  void scaleChanged(float scale);

 private:
  float scale_ = kDefaultScale;
  bool loading_ = false;
};

}  // namespace JEditor
