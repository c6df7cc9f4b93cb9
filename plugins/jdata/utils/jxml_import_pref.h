// The JML-import preferences, application page "Core/Import & Export/JML Import": whether opening a JML file
// may overwrite objects that exist already in the editor's databases ("AllowOverwrite", off by default).
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JXmlImportPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  // The plug-in's one instance.
  static JXmlImportPref* instance();

  JXmlImportPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  // An empty bag resets the setting; a bag without it leaves it as it is.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  bool allowOverwrite() const { return allowOverwrite_; }
  // The setting off, without a change signal.
  void reset();

 public slots:
  // A new value signals `changed()`, except while a bag is read.
  void setAllowOverwrite(bool allow);

 private:
  bool allowOverwrite_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
