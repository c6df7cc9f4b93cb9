// The one display style of every colour picker in the process, kept with the application preferences under
// the page "Core/Widgets/RGBPicker" as the entry "DisplayStyle" ("RGB" or "HSV"). The page has no widget of
// its own: the pickers' style menus change it. Changing it tells every picker, and a change that is not a read
// of stored settings marks the preferences changed.
#pragma once

#include "jemanager/prefs_page.h"
#include "jewidgets/export.h"
#include "jewidgets/rgb_display_style.h"

namespace JEditor {

class JEWIDGETS_API RGBPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  // The process's one instance, made and registered when the library loads.
  static RGBPref& instance();

  RGBPref();
  ~RGBPref() override;

  QString name() override;
  // An empty reference: there is no page to show.
  Utils::Ref<PrefsPage> createPage() override;
  // Takes over the stored settings; an empty reference (nothing stored) returns to RGB.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  RGBDisplayStyle displayStyle() const { return style_; }

 public slots:
  void setDisplayStyle(RGBDisplayStyle style);

 signals:
  void changedDisplayStyle(RGBDisplayStyle style);

 private:
  void load(RGBDisplayStyle style);

  RGBDisplayStyle style_ = StyleRGB;
  bool loading_ = false;
};

}  // namespace JEditor
