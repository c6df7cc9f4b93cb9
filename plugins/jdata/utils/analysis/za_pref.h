// The zone analyser's preference, application page "Core/Analysis/Zone Analysis": the reduction of the polygon
// count, in percent, that each level of a level-of-detail holder should make on the level before it.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class ZAPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kDefaultLodPolyReduction = 40;

  // The plug-in's one instance.
  static ZAPref* instance();

  ZAPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  // An empty bag restores the default; a bag without the setting leaves it as it is.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  unsigned int lodPolyReduction() const { return lodPolyReduction_; }
  // The default, without a change signal.
  void setDefaults();

 public slots:
  // A new value signals `changed()`, except while defaults are applied or a bag is read.
  void setLodPolyReduction(unsigned int percent);

 private:
  unsigned int lodPolyReduction_ = 0;
  bool suppress_ = false;
};

}  // namespace JEditor
