// The user's settings of the temporary camera light, application page "Core/User Interface/Camera_Light":
// its range (-10 to 10, 0 the plain radius) and its colour. Every change, and a change of the scene scale,
// is announced by changedLight so that a light in place follows it.
#pragma once

#include "jemanager/prefs_page.h"
#include "jewidgets/maths_metatypes.h"
#include "jmaths/color.h"

namespace JEditor {

class CamLightPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr int kLeastRange = -10;
  static constexpr int kMostRange = 10;
  static constexpr unsigned int kDefaultColor = 0xFFFFFFFFu;

  // The plug-in's one instance.
  static CamLightPref& instance();

  CamLightPref();

  QString name() override;
  // Follows the visualiser's scene scale.
  void postStart() override;
  Utils::Ref<PrefsPage> createPage() override;
  // No bag: the defaults. A bag: each key present, a range outside its bounds refused.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  int range() const { return range_; }
  Maths::Color4b color() const { return color_; }

 public slots:
  void setRange(int range);
  void setColor(Maths::Color4b color);

 signals:
  void changedLight();

 private slots:
  void onScaleChanged(float scale);

 private:
  void markChanged();

  int range_ = 0;
  Maths::Color4b color_ = Maths::Color4b(kDefaultColor);
  bool reading_ = false;
};

}  // namespace JEditor
