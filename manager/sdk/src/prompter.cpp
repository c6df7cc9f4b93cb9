/*
 * Routes prompts to the installed prompter, or to a Qt one built on the first call of current.
 */
#include "jemanager/prompter.h"

#include "qt_prompter.h"

namespace JEditor {

namespace {

Prompter* theInstalled = nullptr;

}  // namespace

Prompter::Progress::~Progress() = default;
Prompter::FormProgress::~FormProgress() = default;
Prompter::~Prompter() = default;

Prompter& Prompter::current() {
  static QtPrompter theQtPrompter;
  return theInstalled ? *theInstalled : theQtPrompter;
}

// Takes no ownership; the returned pointer can be installed again later, and null selects the Qt
// prompter.
Prompter* Prompter::install(Prompter* prompter) {
  Prompter* previous = theInstalled;
  theInstalled = prompter;
  return previous;
}

void Prompter::information(QWidget* parent, const QString& caption, const QString& text) {
  Message message;
  message.parent = parent;
  message.caption = caption;
  message.text = text;
  current().message(message);
}

}  // namespace JEditor
