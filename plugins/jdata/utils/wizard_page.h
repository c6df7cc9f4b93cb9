// A page of the scene tools' wizards: whether its Next (or, on the last page, Finish) is enabled is a flag
// that the wizard sets, and whether the page takes part in the sequence is another; a wizard's `nextId`
// skips the pages that are not appropriate.
#pragma once

#include <QtWidgets/QWizardPage>

class QWizard;

namespace JEditor {

class WizardPage : public QWizardPage {
  Q_OBJECT

 public:
  explicit WizardPage(QWidget* parent = nullptr);

  bool isComplete() const override { return complete_; }
  // Announces the change to the wizard's buttons.
  void setComplete(bool complete);
  bool appropriate() const { return appropriate_; }
  void setAppropriate(bool appropriate) { appropriate_ = appropriate; }

 private:
  bool complete_ = true;
  bool appropriate_ = true;
};

// The first appropriate page after the current one, in the order of the ids; -1 after the last.
int nextAppropriatePage(const QWizard& wizard);

}  // namespace JEditor
