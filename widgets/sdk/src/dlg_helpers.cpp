/*
 * Ties dialogs to the application's help manager and keeps the Return key from pressing a dialog's
 * visible buttons.
 */
#include "jewidgets/dlg_helpers.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QPushButton>

#include "jemanager/help_manager.h"
#include "jemanager/manager.h"

namespace JEditor {

namespace {

Utils::Ref<HelpManager> theHelpManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->helpManager() : Utils::Ref<HelpManager>();
}

}  // namespace

// Without a manager or its help manager nothing is connected, F1 included. A null helpFile sets no
// context but still connects F1 and the button.
void DlgHelpers::addHelp(QWidget* dialog, QPushButton* helpButton, const char* helpFile) {
  Utils::Ref<HelpManager> help = theHelpManager();
  if (!help) return;
  if (helpFile) help->setContext(dialog, helpFile);
  // The dialog owns the shortcut, which goes with it.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  QObject::connect(f1, &QShortcut::activated, help.get(), &HelpManager::displayContextHelp);
  if (helpButton) QObject::connect(helpButton, &QPushButton::clicked, help.get(), &HelpManager::displayContextHelp);
}

void DlgHelpers::removeHelp(QWidget* dialog) {
  if (Utils::Ref<HelpManager> help = theHelpManager()) help->setContext(dialog, nullptr);
}

void DlgHelpers::addDefaultSink(QWidget* dialog) {
  auto* sink = new QPushButton(dialog);
  sink->setMinimumSize(0, 0);
  sink->setMaximumSize(0, 0);
  // Return in a dialog's edit presses the default button, here one without size or connection.
  sink->setDefault(true);
}

}  // namespace JEditor
