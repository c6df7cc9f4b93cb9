#include "exporter_pref.h"

#include "exporter_pref_page.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"

namespace JEditor {

namespace {

const char* const kAllowReparent = "AllowReparent";
const char* const kAllowDelete = "AllowDelete";

}  // namespace

ExporterPref::ExporterPref() {
  reset();
  registerWithEditor(this);
}

QString ExporterPref::name() { return QStringLiteral("Core/Import & Export/Exporter Integration"); }

Utils::Ref<PrefsPage> ExporterPref::createPage() { return Utils::Ref<PrefsPage>(new ExporterPrefPrefsPage); }

void ExporterPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    reset();
    return;
  }
  loading_ = true;
  for (const Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    const QString key = entry->key();
    if (key == QLatin1String(kAllowReparent)) setAllowReparent(entry->boolValue());
    if (key == QLatin1String(kAllowDelete)) setAllowDelete(entry->boolValue());
  }
  loading_ = false;
}

Utils::Ref<PropertyBag> ExporterPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBool(kAllowReparent, allowReparent_);
  bag->setBool(kAllowDelete, allowDelete_);
  return bag;
}

void ExporterPref::reset() {
  loading_ = true;
  setAllowReparent(false);
  setAllowDelete(false);
  loading_ = false;
}

void ExporterPref::setAllowReparent(bool allow) { store(allowReparent_, allow); }

void ExporterPref::setAllowDelete(bool allow) { store(allowDelete_, allow); }

void ExporterPref::store(bool& setting, bool value) {
  if (setting == value) return;
  setting = value;
  if (!loading_) emit changed();
}

bool madeByExporter(const J::Object& object) {
  const QString creator = Markup::creatorPackage(object);
  return creator == Markup::MaxExporterCreator || creator == Markup::MayaExporterCreator;
}

}  // namespace JEditor
