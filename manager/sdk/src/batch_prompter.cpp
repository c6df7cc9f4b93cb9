/*
 * Answers the program's questions without showing anything: a message gets its default button,
 * while choosers, text, colour, print and form requests get the result a cancel would give. Those
 * answers pass through logQuestion first, so the log tells what was asked and what came back.
 * Progress requests are not logged and get silent objects that swallow the updates.
 */
#include "jemanager/batch_prompter.h"

#include <QtWidgets/QDialog>

#include "log_category.h"
#include "qt_prompter.h"

namespace JEditor {

namespace {

class SilentProgress : public Prompter::Progress {
 public:
  void setValue(int) override {}
  // Never reports a cancel, so a job that polls this runs to its end.
  bool wasCanceled() override { return false; }
};

class SilentForm : public Prompter::FormProgress {
 public:
  void shows(const QString&, const QString&) override {}
};

void logQuestion(Prompter::Kind kind, const QString& caption, const QString& text, const QString& answer) {
  JEMANAGER_INFO("Asked (%s) '%s': '%s'; answered '%s'", kindName(kind), caption.toUtf8().constData(),
                 text.toUtf8().constData(), answer.toUtf8().constData());
}

}  // namespace

int BatchPrompter::message(const Message& message) {
  const int index = message.defaultButton;
  // Only the log needs a button text. An index outside the list, such as -1, is logged with an
  // empty answer and still returned unchanged.
  const bool named = index >= 0 && index < message.buttons.size();
  logQuestion(message.kind, message.caption, message.text, named ? message.buttons[index] : QString());
  return index;
}

QStringList BatchPrompter::choose(const Chooser& chooser) {
  logQuestion(chooser.kind, chooser.caption, chooser.filter, QStringLiteral("cancel"));
  return QStringList();
}

// The text argument is left as the caller passed it; false alone tells of the cancel.
bool BatchPrompter::askText(const TextRequest& request, QString&) {
  logQuestion(request.kind, request.caption, request.label, QStringLiteral("cancel"));
  return false;
}

QColor BatchPrompter::colour(const ColourChoice& choice) {
  logQuestion(Kind::Colour, choice.name, choice.initial.name(), QStringLiteral("cancel"));
  return QColor();
}

bool BatchPrompter::print(QPrinter&, QWidget*) {
  logQuestion(Kind::Print, QString(), QString(), QStringLiteral("cancel"));
  return false;
}

std::unique_ptr<Prompter::Progress> BatchPrompter::progress(const ProgressRequest&) {
  return std::make_unique<SilentProgress>();
}

int BatchPrompter::runForm(QDialog& form) {
  logQuestion(Kind::Form, form.windowTitle(), form.objectName(), QStringLiteral("cancel"));
  return QDialog::Rejected;
}

}  // namespace JEditor

namespace JEditor {

std::unique_ptr<Prompter::FormProgress> BatchPrompter::showProgressForm(QDialog&) {
  return std::make_unique<SilentForm>();
}

}  // namespace JEditor
