/*
 * Runs the change synchronously, before the call returns, between the progress's first and last
 * value; the change runs even when the prompter supplies no progress.
 */
#include "common/vis_progress.h"

#include "jemanager/prompter.h"

namespace JEditor {

void changeVisualisation(const std::function<void()>& change) {
  Prompter::ProgressRequest request;
  request.label = QStringLiteral("Changing visualisation...");
  request.total = 100;
  request.name = QStringLiteral("Progress");
  const std::unique_ptr<Prompter::Progress> progress = Prompter::current().progress(request);
  if (progress) progress->setValue(0);
  change();
  if (progress) progress->setValue(100);
}

}  // namespace JEditor
