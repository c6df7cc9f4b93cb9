// The prompter of the tests: it answers each question with the next answer of the script a test gave it and
// records the question. A question with no answer left gets the batch answer: the default button, a
// cancelled chooser or dialog, a rejected form. It is in place while it lives.
#pragma once

#include <QtCore/QList>

#include <deque>
#include <functional>
#include <vector>

#include "jemanager/prompter.h"

namespace JEditor {

class JEMANAGER_API ScriptedPrompter : public Prompter {
 public:
  struct Question {
    Kind kind;
    QString caption;
    // The message, the chooser's filter, the progress label or the form's object name.
    QString text;
    QStringList buttons;
    // The values a progress dialog was set to.
    QList<int> values;
    // What a progress form showed, in order: "widget: value".
    QStringList shown;
  };

  ScriptedPrompter();
  ~ScriptedPrompter() override;
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  // The answers, taken in the order given.
  void answerButton(int index);
  void answerNames(const QStringList& names);
  // The text entered or the entry picked; an empty list cancels the question.
  void answerText(const QStringList& text);
  void answerColour(const QColor& colour);
  void answerPrint(bool accepted);
  // Runs on the form as it would show, and gives its result code.
  void answerForm(std::function<int(QDialog&)> answer);

  const std::vector<Question>& questions() const { return questions_; }

  int message(const Message& message) override;
  QStringList choose(const Chooser& chooser) override;
  bool askText(const TextRequest& request, QString& answer) override;
  QColor colour(const ColourChoice& choice) override;
  bool print(QPrinter& printer, QWidget* parent) override;
  std::unique_ptr<Progress> progress(const ProgressRequest& request) override;
  int runForm(QDialog& form) override;
  std::unique_ptr<FormProgress> showProgressForm(QDialog& form) override;

 private:
  struct Answer {
    int button = 0;
    QStringList names;
    QColor colour;
    bool accepted = false;
    std::function<int(QDialog&)> form;
  };
  class RecordedProgress;
  class RecordedForm;

  // The next answer, or none left.
  bool next(Answer& answer);
  void record(Kind kind, const QString& caption, const QString& text, const QStringList& buttons = {});

  std::deque<Answer> script_;
  std::vector<Question> questions_;
  Prompter* previous_;
};

}  // namespace JEditor
