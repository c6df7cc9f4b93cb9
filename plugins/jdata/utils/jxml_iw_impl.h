// The J XML import wizard at work: the writable files of the project offered as the target, Next once a file
// is named, "..." choosing it, and the accessors the importer reads after Finish.
#pragma once

#include "jejwidgets/j_file_item.h"
#include "jutils/vector.h"
#include "jxml_import_wizard.h"

namespace JEditor {

class JXmlIWImpl : public JXmlImportWizard {
  Q_OBJECT

 public:
  JXmlIWImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
  ~JXmlIWImpl() override;

  // The target combo lists the display names of the writable files in the handler's order, the first current.
  void fillDatabases();
  QString filename() const;
  bool overwrite() const;
  // The database of the file chosen; an empty handle when there is none.
  J::Database targetDatabase() const;

 private slots:
  void onFilenameChanged(const QString& text);
  // A name chosen without the extension ".jml", in any case, gets it.
  void onChooseFilenameClicked();
  void onClickHelp();

 private:
  Utils::Vector<Utils::Ref<JFileItem>> files_;
};

}  // namespace JEditor
