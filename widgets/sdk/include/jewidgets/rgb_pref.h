// The one display style of every colour picker in the process, kept with the application preferences under
// the page "Core/Widgets/RGBPicker" as the entry "DisplayStyle" ("RGB" or "HSV"). Changing it tells every
// picker, and a change that is not a read of stored settings marks the preferences changed.
#pragma once

#include <QtCore/QObject>

#include "jemanager/property_bag.h"
#include "jewidgets/export.h"
#include "jewidgets/rgb_display_style.h"

namespace JEditor {

class JEWIDGETS_API RGBPref : public QObject {
  Q_OBJECT

 public:
  // The process's one instance, made when the library loads.
  static RGBPref& instance();

  RGBPref();
  ~RGBPref() override;

  QString name() const;
  RGBDisplayStyle displayStyle() const { return style_; }
  // Takes over the stored settings; an empty reference (nothing stored) returns to RGB.
  void read(const Utils::Ref<PropertyBag>& bag);
  // A new bag with the current settings.
  Utils::Ref<PropertyBag> write();

  QObject* qObject() { return this; }

 public slots:
  void setDisplayStyle(RGBDisplayStyle style);

 signals:
  void changedDisplayStyle(RGBDisplayStyle style);
  // The preferences changed (not emitted while stored settings are read).
  void changed();

 private:
  void load(RGBDisplayStyle style);

  RGBDisplayStyle style_ = StyleRGB;
  bool loading_ = false;
};

}  // namespace JEditor
