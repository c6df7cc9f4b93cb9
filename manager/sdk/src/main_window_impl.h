// The main window plug-ins see, over the widget it owns: it forwards the insert operations and the widget's
// close request.
#pragma once

#include "jemanager/main_window.h"
#include "main_window_widget.h"

namespace JEditor {

class MainWindowImpl : public MainWindow {
  Q_OBJECT

 public:
  MainWindowImpl(UIManagerImpl* owner, Manager* manager, int width, int height, const QString& caption);
  ~MainWindowImpl() override;

  int insertMenu(int menuIndex, const QString& text, QMenu* popup) override;
  int insertMenuItem(int menuIndex, const QString& text, QObject* receiver, const char* member) override;
  int insertSeparator(int menuIndex) override;
  QMainWindow* widget() override { return widget_; }
  QMdiArea* workspace() override { return widget_->workspace(); }
  void statusMessage(const QString& text, int milliseconds) override;
  void setStatisticsText(const QString& text) override;
  void setCaption(const QString& text) override { widget_->setCaption(text); }

  MainWindowWidget* mainWidget() { return widget_; }

 private:
  MainWindowWidget* widget_;
};

}  // namespace JEditor
