/*
 * Asks for one file name and completes its extension: "scene" becomes "scene.jml" and "scene.JML"
 * stays.
 */
#include "jml_file_chooser.h"

namespace JEditor {

QString chooseJmlFile(QWidget* parent, Prompter::Kind kind, const QString& filter, const QString& name,
                      const QString& caption) {
  Prompter::Chooser chooser;
  chooser.kind = kind;
  chooser.parent = parent;
  chooser.filter = filter;
  chooser.name = name;
  chooser.caption = caption;
  const QStringList answer = Prompter::current().choose(chooser);
  // Without this test an empty name would come back as ".jml".
  if (answer.isEmpty() || answer.front().isEmpty()) return QString();
  const QString chosen = answer.front();
  return chosen.toLower().endsWith(QLatin1String(".jml")) ? chosen : chosen + QLatin1String(".jml");
}

}  // namespace JEditor
