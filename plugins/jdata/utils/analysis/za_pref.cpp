/*
 * Holds one percentage and moves it to and from a property bag. The constructor, read() and
 * setDefaults() all go through setLodPolyReduction(), which compares, stores and signals;
 * suppress_ mutes the signal while a stored or default value is loaded.
 */
#include "analysis/za_pref.h"

#include "analysis/za_pref_page.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

const char* const kLodPolyReduction = "LodPolyReduction";

}  // namespace

ZAPref::ZAPref() {
  // Sets 40 in place of the member's initial 0 before registration makes the object known to the
  // editor.
  setDefaults();
  registerWithEditor(this);
}

QString ZAPref::name() { return QStringLiteral("Core/Analysis/Zone Analysis"); }

Utils::Ref<PrefsPage> ZAPref::createPage() { return Utils::Ref<PrefsPage>(new ZAPrefPrefsPage); }

void ZAPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    setDefaults();
    return;
  }
  suppress_ = true;
  for (const Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    if (entry->key() == QLatin1String(kLodPolyReduction)) setLodPolyReduction(entry->uintValue());
  }
  suppress_ = false;
}

Utils::Ref<PropertyBag> ZAPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt(kLodPolyReduction, lodPolyReduction_);
  return bag;
}

void ZAPref::setDefaults() {
  suppress_ = true;
  setLodPolyReduction(kDefaultLodPolyReduction);
  suppress_ = false;
}

void ZAPref::setLodPolyReduction(unsigned int percent) {
  // Setting 40 over 40 ends here, so applying an untouched page emits nothing.
  if (percent == lodPolyReduction_) return;
  lodPolyReduction_ = percent;
  if (!suppress_) emit changed();
}

}  // namespace JEditor
