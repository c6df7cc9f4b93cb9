// The File Import entry "J XML": a wizard names a JML file, whether existing objects are overwritten and the
// writable database that receives new objects; the document is then read into the open scene, the target's
// files marked changed and the undo history emptied.
#pragma once

#include "jemanager/file_exporter.h"

namespace JEditor {

class JXmlImporter : public FileImporter {
  Q_OBJECT

 public:
  // The plug-in's one instance, filed with the editor when it is made.
  static JXmlImporter* instance();

  JXmlImporter();

  QString name() override;
  QString title() override;
  // A file that is no JML document reads nothing: the history and the change marks stay.
  void doImport() override;
};

}  // namespace JEditor
