// The object-creation preferences, application page "Core/Object Creation": how far in front of the camera,
// in metres, new objects are made ("CreateDistance", 10 by default). A stored value that is no positive
// number reads as the default.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class ObjCreatePref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr float kDefaultCreateDistance = 10.0f;
  static constexpr float kMostCreateDistance = 100000.0f;

  // The plug-in's one instance.
  static ObjCreatePref& instance();

  ObjCreatePref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  float createDistance() const { return createDistance_; }

 public slots:
  void setCreateDistance(float metres);

 signals:
  void changedCreateDistance(float metres);

 private:
  float createDistance_ = kDefaultCreateDistance;
  bool loading_ = false;
};

}  // namespace JEditor
