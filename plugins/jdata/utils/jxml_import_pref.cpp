/*
 * Holds the overwrite setting and carries it to and from a property bag. Changes go through
 * setAllowOverwrite, which signals only when loading_ is off, so read and reset raise loading_
 * around their calls.
 */
#include "jxml_import_pref.h"

#include "jemanager/plugin_tool.h"
#include "jxml_import_pref_page.h"

namespace JEditor {

namespace {

const char* const kAllowOverwrite = "AllowOverwrite";

}  // namespace

JXmlImportPref::JXmlImportPref() {
  reset();
  registerWithEditor(this);
}

QString JXmlImportPref::name() { return QStringLiteral("Core/Import & Export/JML Import"); }

Utils::Ref<PrefsPage> JXmlImportPref::createPage() { return Utils::Ref<PrefsPage>(new JXmlImportPrefPrefsPage); }

void JXmlImportPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    reset();
    return;
  }
  loading_ = true;
  for (const Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    // Other keys are passed over, so a bag may carry more than this setting.
    if (entry->key() == QLatin1String(kAllowOverwrite)) setAllowOverwrite(entry->boolValue());
  }
  loading_ = false;
}

Utils::Ref<PropertyBag> JXmlImportPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBool(kAllowOverwrite, allowOverwrite_);
  return bag;
}

void JXmlImportPref::reset() {
  loading_ = true;
  setAllowOverwrite(false);
  loading_ = false;
}

void JXmlImportPref::setAllowOverwrite(bool allow) {
  // Applying the value already held ends here, so a page applied without an edit sends no signal.
  if (allowOverwrite_ == allow) return;
  allowOverwrite_ = allow;
  if (!loading_) emit changed();
}

}  // namespace JEditor
