// Preference pages and their builders. A builder holds a page's settings, hands them to the preferences
// manager as a bag and takes them back; each run of the preferences dialog asks it for a fresh page, whose
// widget shows the settings and whose apply copies them back. The builder's name is the page's path
// ("Core/User Interface"), a tree of pages in the dialog and the page's key in the store and the project.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/builder.h"
#include "jemanager/export.h"
#include "jemanager/property_bag.h"
#include "jutils/object.h"

class QWidget;

namespace JEditor {

class JEMANAGER_API PrefsPage : public Utils::Object {
 public:
  ~PrefsPage() override;
  // The text shown above the page.
  virtual QString title() = 0;
  // Made with the page, without a parent: the dialog takes it over.
  virtual QWidget* widget() = 0;
  // Copies the widget's values into the builder's settings.
  virtual void apply() = 0;
  // The page's HTML help file, empty for none.
  virtual QString helpFile() = 0;
};

class JEMANAGER_API PrefsPageBuilder : public QObject, public Builder {
  Q_OBJECT

 public:
  PrefsPageBuilder();
  ~PrefsPageBuilder() override;

  // A new page for each run of the dialog; an empty reference shows none.
  virtual Utils::Ref<PrefsPage> createPage() = 0;
  // Takes over the settings of the bag; an empty reference means nothing is stored: back to the defaults.
  virtual void read(const Utils::Ref<PropertyBag>& bag) = 0;
  // A new bag of the current settings.
  virtual Utils::Ref<PropertyBag> write() = 0;
  QObject* qObject() { return this; }

 signals:
  // A setting changed other than while the builder was reading.
  void changed();
};

// Type key "vesk/core/appPrefsPage": settings of the user, kept in the configuration store.
class JEMANAGER_API AppPrefsPageBuilder : public PrefsPageBuilder {
  Q_OBJECT

 public:
  AppPrefsPageBuilder();
  ~AppPrefsPageBuilder() override;
  QString type() override;
};

// Type key "vesk/core/projPrefsPage": settings of the open project, kept in its project file.
class JEMANAGER_API ProjPrefsPageBuilder : public PrefsPageBuilder {
  Q_OBJECT

 public:
  ProjPrefsPageBuilder();
  ~ProjPrefsPageBuilder() override;
  QString type() override;
};

}  // namespace JEditor
