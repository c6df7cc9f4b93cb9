// The prompter in place until another is installed: each question is the toolkit's own modal dialog.
#pragma once

#include "jemanager/prompter.h"

namespace JEditor {

class QtPrompter : public Prompter {
 public:
  int message(const Message& message) override;
  QStringList choose(const Chooser& chooser) override;
  bool askText(const TextRequest& request, QString& answer) override;
  QColor colour(const ColourChoice& choice) override;
  bool print(QPrinter& printer, QWidget* parent) override;
  std::unique_ptr<Progress> progress(const ProgressRequest& request) override;
  int runForm(QDialog& form) override;
  std::unique_ptr<FormProgress> showProgressForm(QDialog& form) override;
};

// The name of a kind of question, for the log and the tests' messages.
const char* kindName(Prompter::Kind kind);

}  // namespace JEditor
