/*
 * Answers prompts from a prepared script instead of a user and records each question asked. The
 * answer functions queue entries; a prompt first records its question, then takes the front entry
 * through next, except the progress prompts, which take none. Entries are not matched to a kind of
 * question, so they must be queued in the order the prompts will come. Once the script is empty, a
 * prompt gives its default button, an empty result or a refusal.
 */
#include "jemanager/scripted_prompter.h"

#include <QtWidgets/QDialog>

namespace JEditor {

// Finds its question by index, which stays right while later questions are appended. The prompter
// must outlive it.
class ScriptedPrompter::RecordedProgress : public Progress {
 public:
  RecordedProgress(ScriptedPrompter& prompter, size_t question) : prompter_(prompter), question_(question) {}
  void setValue(int value) override { prompter_.questions_[question_].values.append(value); }
  bool wasCanceled() override { return false; }

 private:
  ScriptedPrompter& prompter_;
  size_t question_;
};

class ScriptedPrompter::RecordedForm : public FormProgress {
 public:
  RecordedForm(ScriptedPrompter& prompter, size_t question) : prompter_(prompter), question_(question) {}
  void shows(const QString& widget, const QString& value) override {
    prompter_.questions_[question_].shown.append(widget + QStringLiteral(": ") + value);
  }

 private:
  ScriptedPrompter& prompter_;
  size_t question_;
};

// Scripted prompters can nest if they end in reverse order, as each puts back what install
// returned to it.
ScriptedPrompter::ScriptedPrompter() : previous_(Prompter::install(this)) {}

ScriptedPrompter::~ScriptedPrompter() { Prompter::install(previous_); }

void ScriptedPrompter::answerButton(int index) {
  Answer answer;
  answer.button = index;
  script_.push_back(answer);
}

void ScriptedPrompter::answerNames(const QStringList& names) {
  Answer answer;
  answer.names = names;
  script_.push_back(answer);
}

// askText reads the same names and takes the first: of "a" and "b" it gives "a" and drops "b".
void ScriptedPrompter::answerText(const QStringList& text) { answerNames(text); }

void ScriptedPrompter::answerColour(const QColor& colour) {
  Answer answer;
  answer.colour = colour;
  script_.push_back(answer);
}

void ScriptedPrompter::answerPrint(bool accepted) {
  Answer answer;
  answer.accepted = accepted;
  script_.push_back(answer);
}

void ScriptedPrompter::answerForm(std::function<int(QDialog&)> form) {
  Answer answer;
  answer.form = std::move(form);
  script_.push_back(answer);
}

int ScriptedPrompter::message(const Message& message) {
  record(message.kind, message.caption, message.text, message.buttons);
  Answer answer;
  return next(answer) ? answer.button : message.defaultButton;
}

QStringList ScriptedPrompter::choose(const Chooser& chooser) {
  record(chooser.kind, chooser.caption, chooser.filter);
  Answer answer;
  if (!next(answer)) return QStringList();
  // Kinds other than OpenFiles get one name at most; an empty list stays empty.
  return chooser.kind == Kind::OpenFiles ? answer.names : answer.names.mid(0, 1);
}

bool ScriptedPrompter::askText(const TextRequest& request, QString& text) {
  record(request.kind, request.caption, request.label, request.items);
  Answer answer;
  // An entry without names acts as a cancel: it is used up and text stays unchanged.
  if (!next(answer) || answer.names.isEmpty()) return false;
  text = answer.names.front();
  return true;
}

QColor ScriptedPrompter::colour(const ColourChoice& choice) {
  record(Kind::Colour, choice.name, choice.initial.name());
  Answer answer;
  return next(answer) ? answer.colour : QColor();
}

bool ScriptedPrompter::print(QPrinter&, QWidget*) {
  record(Kind::Print, QString(), QString());
  Answer answer;
  return next(answer) && answer.accepted;
}

std::unique_ptr<Prompter::Progress> ScriptedPrompter::progress(const ProgressRequest& request) {
  record(Kind::Progress, request.name, request.label);
  return std::make_unique<RecordedProgress>(*this, questions_.size() - 1);
}

int ScriptedPrompter::runForm(QDialog& form) {
  record(Kind::Form, form.windowTitle(), form.objectName());
  Answer answer;
  // The entry is off the queue before its function runs, so prompts raised from inside the form
  // take the entries after it. An entry without a function is used up and rejects the form.
  return next(answer) && answer.form ? answer.form(form) : QDialog::Rejected;
}

std::unique_ptr<Prompter::FormProgress> ScriptedPrompter::showProgressForm(QDialog& form) {
  record(Kind::Progress, form.windowTitle(), form.objectName());
  return std::make_unique<RecordedForm>(*this, questions_.size() - 1);
}

bool ScriptedPrompter::next(Answer& answer) {
  if (script_.empty()) return false;
  answer = script_.front();
  script_.pop_front();
  return true;
}

void ScriptedPrompter::record(Kind kind, const QString& caption, const QString& text, const QStringList& buttons) {
  questions_.push_back(Question{kind, caption, text, buttons, {}, {}});
}

}  // namespace JEditor
