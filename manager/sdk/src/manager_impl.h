// The one manager: it owns the sub-managers and the busy count, knows the splash widget and the installed
// engine screen, and turns every engine tick into an event posted to the application's tick handler, so that
// the per-tick pointer work runs from the event loop once the tick is over.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/manager.h"
#include "jserver/listeners.h"
#include "plugin_manager_impl.h"
#include "project/file_manager_impl.h"
#include "user_interface_manager_impl.h"

namespace JEditor {

class ManagerImpl : public Manager, public J::ApplicationListener {
 public:
  ManagerImpl();
  // Withdraws from the engine's ticks, lets go of the sub-managers (the plug-in manager last) and deletes the
  // application object.
  ~ManagerImpl() override;
  ManagerImpl(const ManagerImpl&) = delete;
  ManagerImpl& operator=(const ManagerImpl&) = delete;

  void startUp(const QString& startFile, QWidget* splash);
  void forgetSplash() { splash_ = nullptr; }

  void beginBusy() override { ++busy_; }
  void endBusy() override { --busy_; }
  int busy() override { return busy_; }

  Utils::Ref<PluginManager> pluginManager() override;
  Utils::Ref<UIManager> uiManager() override;
  Utils::Ref<HelpManager> helpManager() override;
  Utils::Ref<HistoryManager> historyManager() override;
  Utils::Ref<FileManager> fileManager() override;
  Utils::Ref<LogManager> logManager() override;
  Utils::Ref<PrefsManager> prefsManager() override;
  Utils::Ref<PrintManager> printManager() override;

  void statusMessage(const QString& text, int milliseconds) override;
  OsEventMunger* setScreenEventMunger(ScreenEventMunger* munger) override;
  bool devMode() override;
  void hideSplash() override;

  void onTick(double time) override;

 private:
  Utils::Ref<PluginManagerImpl> pluginManager_;
  Utils::Ref<UIManagerImpl> uiManager_;
  Utils::Ref<HelpManager> helpManager_;
  Utils::Ref<HistoryManager> historyManager_;
  Utils::Ref<FileManagerImpl> fileManager_;
  Utils::Ref<LogManager> logManager_;
  Utils::Ref<PrintManager> printManager_;
  Utils::Ref<PrefsManager> prefsManager_;
  int32_t busy_ = 0;
  ScreenEventMunger* munger_ = nullptr;
  QWidget* splash_ = nullptr;
};

}  // namespace JEditor
