// The widgets of the built-in preference pages: each fills its form from its builder's current values; the
// path pages choose their folders and files through the prompter.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"

#include "ui_base_j_pref_widget.h"
#include "ui_help_pref_widget.h"
#include "ui_monitor_pref_widget.h"
#include "ui_plugin_pref_widget.h"
#include "ui_ui_pref_widget.h"

namespace JEditor {

class UIPrefWidgetImpl : public QWidget, public Ui::UIPrefWidget {
  Q_OBJECT

 public:
  UIPrefWidgetImpl();
};

class MonitorPrefWidgetImpl : public QWidget, public Ui::MonitorPrefWidget {
  Q_OBJECT

 public:
  MonitorPrefWidgetImpl();
};

class HelpPrefWidgetImpl : public QWidget, public Ui::HelpPrefWidget {
  Q_OBJECT

 public:
  HelpPrefWidgetImpl();

 private slots:
  void onHelpPathClicked();
};

class PluginPrefWidgetImpl : public QWidget, public Ui::PluginPrefWidget {
  Q_OBJECT

 public:
  PluginPrefWidgetImpl();
  // The non-empty entries joined with ";" in list order.
  QString path() const;

 private slots:
  void setWidgetStates();
  void onSelectionChanged();
  void onEditClicked();
  void onAddClicked();
  void onRemoveClicked();
  void onMoveUpClicked();
  void onMoveDownClicked();

 private:
  // The folder the user picks, empty when cancelled.
  QString chooseFolder(const QString& caption, const QString& name, const QString& start);
  void move(int by);
  void setCurrent(int row);

  bool changing_ = false;
};

class BaseJPrefWidgetImpl : public QWidget, public Ui::BaseJPrefWidget {
  Q_OBJECT

 public:
  BaseJPrefWidgetImpl();

 private slots:
  void onBaseJPathClicked();
};

// A page over one widget, which it deletes unless the dialog took it over.
class BuiltInPage : public PrefsPage {
 public:
  BuiltInPage(QWidget* widget, const char* title, const char* helpFile);
  ~BuiltInPage() override;
  QString title() override { return title_; }
  QWidget* widget() override { return widget_; }
  QString helpFile() override { return helpFile_; }

 private:
  QPointer<QWidget> widget_;
  QString title_;
  QString helpFile_;
};

}  // namespace JEditor
