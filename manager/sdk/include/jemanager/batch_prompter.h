// The prompter of runs with nobody to answer: every message box gets its default button, every chooser and
// dialog is cancelled, every form rejected, and each question is logged as information with its answer.
#pragma once

#include "jemanager/prompter.h"

namespace JEditor {

class JEMANAGER_API BatchPrompter : public Prompter {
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

}  // namespace JEditor
