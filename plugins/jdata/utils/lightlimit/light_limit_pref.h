// The light-limit checker's settings, kept from one run of the editor to the next under the application
// preference "Core/Utilities/Light Limits" (no page: the checker's dialog edits them): the hard and the advised
// number of lights an instance may take, and whether instances at or below each limit are listed.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class LightLimitPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kDefaultHardLimit = 8;
  static constexpr unsigned int kDefaultAdvisedLimit = 4;

  // The plug-in's one instance.
  static LightLimitPref* instance();

  LightLimitPref();

  QString name() override;
  // No page of its own.
  Utils::Ref<PrefsPage> createPage() override;
  // No bag restores the defaults; keys missing from a bag keep their values.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  // The defaults, without a change signal.
  void setDefaults();

  unsigned int hardLimit() const { return hardLimit_; }
  unsigned int advisedLimit() const { return advisedLimit_; }
  bool showBelowHardLimit() const { return showBelowHardLimit_; }
  bool showBelowAdvisedLimit() const { return showBelowAdvisedLimit_; }

 public slots:
  // Each signals `changed()` for a new value, except while defaults are applied or a bag is read.
  void setHardLimit(unsigned int limit);
  void setAdvisedLimit(unsigned int limit);
  void setShowBelowHardLimit(bool on);
  void setShowBelowAdvisedLimit(bool on);

 private:
  template <class Value>
  void store(Value& field, Value value);

  unsigned int hardLimit_ = 0;
  unsigned int advisedLimit_ = 0;
  bool showBelowHardLimit_ = false;
  bool showBelowAdvisedLimit_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
