/*
 * Keeps the process's one manager and its entry points: initialise builds it and runs the
 * start-up, run enters the Qt event loop, and shutdown deletes it. The start-up is not run a
 * second time, even after a shutdown.
 */
#include "jemanager/manager.h"

#include "je_qt_app.h"
#include "manager_impl.h"

namespace JEditor {

namespace {

ManagerImpl* theManager = nullptr;
Manager* installedManager = nullptr;
// Set once the first start-up has run; never cleared, so the editor starts once per process.
bool startedOnce = false;

}  // namespace

void Manager::initQt(int& argc, char** argv) { new JeQtApp(argc, argv); }

Manager* Manager::initialise(const QString& startFile, QWidget* splash) {
  if (startedOnce) return theManager;
  // Set before startUp, because plug-ins loaded inside it reach the manager through instance().
  theManager = new ManagerImpl;
  theManager->startUp(startFile, splash);
  startedOnce = true;
  return theManager;
}

void Manager::run() {
  if (theManager && JeQtApp::instance()) JeQtApp::exec();
}

void Manager::clearSplash() {
  if (theManager) theManager->forgetSplash();
}

void Manager::shutdown() {
  delete theManager;
  theManager = nullptr;
}

Manager* Manager::instance() { return installedManager ? installedManager : theManager; }

Manager* Manager::install(Manager* manager) {
  Manager* before = installedManager;
  installedManager = manager;
  return before;
}

Manager::~Manager() = default;

}  // namespace JEditor
