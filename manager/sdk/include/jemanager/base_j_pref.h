// The template engine file ("Core/Paths/Base J File"), "JTools.BaseJFilename": the database every new engine
// database is copied from. The file copier reads it here.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JEMANAGER_API BaseJPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static BaseJPref& instance();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  const QString& baseJPath() const { return baseJPath_; }
  // Takes the key from the configuration store again, as at construction.
  void load();

 public slots:
  void setBaseJPath(const QString& value);

 private:
  BaseJPref();

  QString baseJPath_;
  bool loading_ = false;
};

}  // namespace JEditor
