// The help locations ("Core/Paths/Help"), kept in configuration keys of their own: the folder of the local
// HTML help, the web address used without it, and the help command, a stored text that nothing runs. The help
// manager builds every page's address from the help base.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JEMANAGER_API HelpPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static HelpPref& instance();
  // The web address taken when "JEditor.Manager.WebHelpPath" is missing or empty; a local one by default.
  static QString builtInWebHelpPath();
  static void setBuiltInWebHelpPath(const QString& path);

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  const QString& helpPath() const { return helpPath_; }
  const QString& helpCommand() const { return helpCommand_; }
  const QString& webHelpPath() const { return webHelpPath_; }
  // The help path, else the web help path, ending in a separator.
  const QString& helpBase() const { return helpBase_; }
  bool usingWebHelp() const { return usingWebHelp_; }
  // Takes the keys from the configuration store again, as at construction.
  void load();

 public slots:
  void setHelpPath(const QString& value);
  void setHelpCommand(const QString& value);
  void setWebHelpPath(const QString& value);

 private:
  HelpPref();
  void updateBase();

  QString helpPath_;
  QString helpCommand_;
  QString webHelpPath_;
  QString helpBase_;
  bool usingWebHelp_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
