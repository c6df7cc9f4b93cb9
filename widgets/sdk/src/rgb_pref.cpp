#include "jewidgets/rgb_pref.h"

namespace JEditor {

namespace {

const char* const kDisplayStyle = "DisplayStyle";

RGBPref theRGBPref;

}  // namespace

RGBPref& RGBPref::instance() { return theRGBPref; }

RGBPref::RGBPref() { load(StyleRGB); }

RGBPref::~RGBPref() = default;

QString RGBPref::name() const { return QStringLiteral("Core/Widgets/RGBPicker"); }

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
