/*
 * Keeps the display style shared by the RGB pickers and saves it as a preference. One static
 * object registers itself as a builder when constructed; a new style is signalled to the pickers,
 * and write() and read() carry it to and from a property bag.
 */
#include "jewidgets/rgb_pref.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

namespace {

const char* const kDisplayStyle = "DisplayStyle";

// Straight into the running registry; before there is one, onto the list start-up registers first.
void registerWithPlugins(Builder* builder) {
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (plugins) {
    plugins->registerBuilder(builder);
  } else {
    PluginManager::addLinked(builder);
  }
}

RGBPref theRGBPref;

}  // namespace

RGBPref& RGBPref::instance() { return theRGBPref; }

RGBPref::RGBPref() {
  load(StyleRGB);
  registerWithPlugins(this);
}

RGBPref::~RGBPref() = default;

QString RGBPref::name() { return QStringLiteral("Core/Widgets/RGBPicker"); }

Utils::Ref<PrefsPage> RGBPref::createPage() { return {}; }

// changedDisplayStyle goes out for every real change, but changed() is held back while load()
// runs, so restoring a stored style does not count as an edit.
void RGBPref::setDisplayStyle(RGBDisplayStyle style) {
  if (style == style_) return;
  style_ = style;
  emit changedDisplayStyle(style);
  if (!loading_) emit changed();
}

void RGBPref::load(RGBDisplayStyle style) {
  loading_ = true;
  setDisplayStyle(style);
  loading_ = false;
}

// Without a bag the style falls back to RGB. A bag lacking the key leaves the style alone, and a
// stored value other than "HSV" means RGB.
void RGBPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    load(StyleRGB);
    return;
  }
  for (Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    if (entry->key() == QLatin1String(kDisplayStyle)) {
      load(entry->stringValue() == QLatin1String("HSV") ? StyleHSV : StyleRGB);
    }
  }
}

Utils::Ref<PropertyBag> RGBPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString(kDisplayStyle, style_ == StyleHSV ? "HSV" : "RGB");
  return bag;
}

}  // namespace JEditor
