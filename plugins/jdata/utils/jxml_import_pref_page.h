// The page of the JML-import preferences: the overwrite box, filled from the preferences when the page is
// made and copied back to them when the preferences dialog is accepted.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"

namespace Ui {
class JXmlImportPrefWidget;
}

namespace JEditor {

// The form "JXmlImportPrefWidget" with its box set from the preferences.
class JXmlImportPrefWidgetImpl : public QWidget {
 public:
  explicit JXmlImportPrefWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr,
                                    Qt::WindowFlags flags = {});
  ~JXmlImportPrefWidgetImpl() override;

  bool allowOverwriteChecked() const;

 private:
  Ui::JXmlImportPrefWidget* form_;
};

class JXmlImportPrefPrefsPage : public PrefsPage {
 public:
  JXmlImportPrefPrefsPage();
  QString title() override;
  // The dialog that shows the widget owns it.
  QWidget* widget() override;
  void apply() override;
  QString helpFile() override;

 private:
  JXmlImportPrefWidgetImpl* widget_;
};

}  // namespace JEditor
