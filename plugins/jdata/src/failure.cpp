/*
 * Logs the text through a "%s" format, so percent signs in file names stay literal, then shows it.
 */
#include "failure.h"

#include "jemanager/prompter.h"
#include "log_category.h"

namespace JEditor {

void reportFailure(const char* caption, const QString& text) {
  JEJDATA_ERROR("%s", text.toUtf8().constData());
  Prompter::information(nullptr, QString::fromUtf8(caption), text);
}

}  // namespace JEditor
