// The sub-manager of the application and project preferences, reached through Manager. It loads the
// application pages' settings from the configuration store at start-up and writes them back, hands project
// pages' settings between the project file and their builders (keeping the blocks of absent pages as
// orphans), and runs the preferences dialog. Until start-up makes one, the manager's getter gives null.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/export.h"
#include "jemanager/property_bag.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API PrefsManager : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  PrefsManager();
  ~PrefsManager() override;

  // The project page of that name reads the bag; without one, name and bag are kept as an orphan.
  virtual void setPageData(const QString& name, const Utils::Ref<PropertyBag>& bag) = 0;
  // Registered project pages first, in registry order, then orphans in arrival order.
  virtual unsigned int pageCount() = 0;
  virtual QString pageName(unsigned int i) = 0;
  virtual Utils::Ref<PropertyBag> pageData(unsigned int i) = 0;

 public slots:
  // Runs the dialog modally; on the page of that path when it is given.
  virtual void showPrefs(bool projSpecific, const char* pageID) = 0;
  virtual void showPrefs() = 0;
  // Writes every application page's settings to the configuration store.
  virtual void saveAppPrefs() = 0;

 signals:
  void projPrefsChanged();
  void appPrefsChanged();
};

}  // namespace JEditor
