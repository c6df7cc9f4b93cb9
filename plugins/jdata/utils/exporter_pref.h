// The exporter-integration preferences, application page "Core/Import & Export/Exporter Integration": whether
// the editor may reparent ("AllowReparent") and delete or relocate ("AllowDelete") the objects that the 3ds Max
// and Maya exporters made. Both are off by default.
#pragma once

#include "jemanager/prefs_page.h"

namespace J {
class Object;
}

namespace JEditor {

class ExporterPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  // The plug-in's one instance.
  static ExporterPref* instance();

  ExporterPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  // An empty bag resets every setting; a bag without a setting leaves that one as it is.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  bool allowReparent() const { return allowReparent_; }
  bool allowDelete() const { return allowDelete_; }
  // Both settings off, without a change signal.
  void reset();

 public slots:
  // A new value signals `changed()`, except while a bag is read.
  void setAllowReparent(bool allow);
  void setAllowDelete(bool allow);

 private:
  void store(bool& setting, bool value);

  bool allowReparent_ = false;
  bool allowDelete_ = false;
  bool loading_ = false;
};

// Whether the object carries the creator package of the 3ds Max or the Maya exporter.
bool madeByExporter(const J::Object& object);

}  // namespace JEditor
