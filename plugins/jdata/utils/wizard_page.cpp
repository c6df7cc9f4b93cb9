/*
 * Lets a wizard enable its buttons and skip pages through flags on the pages themselves.
 */
#include "wizard_page.h"

#include <QtWidgets/QWizard>

namespace JEditor {

WizardPage::WizardPage(QWidget* parent) : QWizardPage(parent) {}

void WizardPage::setComplete(bool complete) {
  if (complete_ == complete) return;
  complete_ = complete;
  emit completeChanged();
}

int nextAppropriatePage(const QWizard& wizard) {
  const QList<int> ids = wizard.pageIds();
  // With no current page indexOf gives -1, so the search starts at the first id.
  for (int index = ids.indexOf(wizard.currentId()) + 1; index < ids.size(); ++index) {
    const auto* page = qobject_cast<const WizardPage*>(wizard.page(ids[index]));
    // Pages of other classes carry no flag and count as appropriate.
    if (!page || page->appropriate()) return ids[index];
  }
  return -1;
}

}  // namespace JEditor
