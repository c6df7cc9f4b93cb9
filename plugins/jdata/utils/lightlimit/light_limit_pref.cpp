/*
 * Holds the light-limit checker's settings in memory and exchanges them with a property bag. The
 * bag's values, the defaults and outside callers go through the same setters, which end in
 * store(): there an unchanged value is dropped and a changed one emits changed() unless loading_
 * is set. Both read() and setDefaults() set loading_ around their work, so a listener hears
 * nothing of them and has to look at the values itself.
 */
#include "lightlimit/light_limit_pref.h"

#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// write() stores under these keys and read() matches them; after a rename, values in earlier bags
// would go unread, since read() passes over keys it does not know.
const char* const kHardLimit = "HardLimit";
const char* const kAdvisedLimit = "AdvisedLimit";
const char* const kShowBelowHardLimit = "ShowBelowHardLimit";
const char* const kShowBelowAdvisedLimit = "ShowBelowAdvisedLimit";

}  // namespace

LightLimitPref::LightLimitPref() {
  // The defaults go in before registration, so the editor is given limits of 8 and 4 rather than
  // the zeros of the member initialisers.
  setDefaults();
  registerWithEditor(this);
}

QString LightLimitPref::name() { return QStringLiteral("Core/Utilities/Light Limits"); }

Utils::Ref<PrefsPage> LightLimitPref::createPage() { return Utils::Ref<PrefsPage>(); }

void LightLimitPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    setDefaults();
    return;
  }
  loading_ = true;
  for (const Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    const QString key = entry->key();
    if (key == QLatin1String(kHardLimit)) {
      setHardLimit(entry->uintValue());
    } else if (key == QLatin1String(kAdvisedLimit)) {
      setAdvisedLimit(entry->uintValue());
    } else if (key == QLatin1String(kShowBelowHardLimit)) {
      setShowBelowHardLimit(entry->boolValue());
    } else if (key == QLatin1String(kShowBelowAdvisedLimit)) {
      setShowBelowAdvisedLimit(entry->boolValue());
    }
  }
  loading_ = false;
}

Utils::Ref<PropertyBag> LightLimitPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt(kHardLimit, hardLimit_);
  bag->setUInt(kAdvisedLimit, advisedLimit_);
  bag->setBool(kShowBelowHardLimit, showBelowHardLimit_);
  bag->setBool(kShowBelowAdvisedLimit, showBelowAdvisedLimit_);
  return bag;
}

void LightLimitPref::setDefaults() {
  loading_ = true;
  setHardLimit(kDefaultHardLimit);
  setAdvisedLimit(kDefaultAdvisedLimit);
  setShowBelowHardLimit(true);
  setShowBelowAdvisedLimit(true);
  loading_ = false;
}

void LightLimitPref::setHardLimit(unsigned int limit) { store(hardLimit_, limit); }

void LightLimitPref::setAdvisedLimit(unsigned int limit) { store(advisedLimit_, limit); }

void LightLimitPref::setShowBelowHardLimit(bool on) { store(showBelowHardLimit_, on); }

void LightLimitPref::setShowBelowAdvisedLimit(bool on) { store(showBelowAdvisedLimit_, on); }

template <class Value>
void LightLimitPref::store(Value& field, Value value) {
  if (value == field) return;
  field = value;
  if (!loading_) emit changed();
}

}  // namespace JEditor
