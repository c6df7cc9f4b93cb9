// The editor's root object. The editor's program starts and ends the editor through the static functions
// (initQt, initialise, run, clearSplash, shutdown, in that order); every plug-in reaches the editor's
// services through `instance` and the sub-manager getters, which give null until start-up made that manager.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jutils/object.h"

class QWidget;

namespace JEditor {

class FileManager;
class HelpManager;
class HistoryManager;
class LogManager;
class OsEventMunger;
class PluginManager;
class PrefsManager;
class PrintManager;
class ScreenEventMunger;
class UIManager;

class JEMANAGER_API Manager {
 public:
  // Makes the application object from the program's arguments; `argc` must outlive it.
  static void initQt(int& argc, char** argv);
  // Makes the manager and runs the whole start-up, once per process: a later call gives the manager made
  // then, or null once it was shut down. The start file may be empty and the splash widget null.
  static Manager* initialise(const QString& startFile, QWidget* splash);
  // Runs the application's event loop until it ends; nothing without a manager.
  static void run();
  // Forgets the splash widget, which the program is about to destroy.
  static void clearSplash();
  // Destroys the manager and with it the application object.
  static void shutdown();
  static Manager* instance();
  // Puts a manager of the caller's own in place of the one start-up made (tests use fakes); null puts the
  // started one back. Gives the one put in place before, or null.
  static Manager* install(Manager* manager);

  virtual ~Manager();

  // While the busy count is not 0 the editor is in the middle of an engine-side change and the engine is not
  // ticked. There are no checks: an unmatched endBusy leaves the count below 0.
  virtual void beginBusy() = 0;
  virtual void endBusy() = 0;
  virtual int busy() = 0;

  virtual Utils::Ref<PluginManager> pluginManager() = 0;
  virtual Utils::Ref<UIManager> uiManager() = 0;
  virtual Utils::Ref<HelpManager> helpManager() = 0;
  virtual Utils::Ref<HistoryManager> historyManager() = 0;
  virtual Utils::Ref<FileManager> fileManager() = 0;
  virtual Utils::Ref<LogManager> logManager() = 0;
  virtual Utils::Ref<PrefsManager> prefsManager() = 0;
  virtual Utils::Ref<PrintManager> printManager() = 0;

  // Shows the text in the main window's status bar for the milliseconds given (0: until replaced).
  virtual void statusMessage(const QString& text, int milliseconds) = 0;
  // Installs the engine screen whose events the application turns over each tick (null uninstalls); the last
  // one installed wins. Gives the application's side of the pointer work, null without an application.
  virtual OsEventMunger* setScreenEventMunger(ScreenEventMunger* munger) = 0;
  // Whether the user asked for the developer-only controls.
  virtual bool devMode() = 0;
  // Hides the splash widget, when there is one, and flushes the window system.
  virtual void hideSplash() = 0;
};

}  // namespace JEditor
