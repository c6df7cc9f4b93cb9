// The page of the exporter-integration preferences: one check box per setting, filled from the preferences
// when the page is made and copied back to them when the preferences dialog is accepted.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"

namespace Ui {
class ExporterPrefWidget;
}

namespace JEditor {

// The form "ExporterPrefWidget" with its boxes set from the preferences.
class ExporterPrefWidgetImpl : public QWidget {
 public:
  explicit ExporterPrefWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr,
                                  Qt::WindowFlags flags = {});
  ~ExporterPrefWidgetImpl() override;

  bool allowReparentChecked() const;
  bool allowDeleteChecked() const;

 private:
  Ui::ExporterPrefWidget* form_;
};

class ExporterPrefPrefsPage : public PrefsPage {
 public:
  ExporterPrefPrefsPage();
  QString title() override;
  // The dialog that shows the widget owns it.
  QWidget* widget() override;
  void apply() override;
  QString helpFile() override;

 private:
  ExporterPrefWidgetImpl* widget_;
};

}  // namespace JEditor
