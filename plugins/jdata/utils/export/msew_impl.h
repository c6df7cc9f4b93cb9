// The MaxScript export wizard at work: Next on the objects page wants all objects or a chosen file, Next on
// the output page a file name, "..." chooses the file with ".ms" added unless it ends so, and the accessors
// give the exporter the answers as the widgets hold them.
#pragma once

#include "export/maxscript_export_wizard.h"
#include "jejwidgets/j_file_item.h"
#include "jutils/vector.h"

namespace JEditor {

class MSEWImpl : public MaxScriptExportWizard {
  Q_OBJECT

 public:
  MSEWImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
  ~MSEWImpl() override;

  bool allObjects() const;
  QString filename() const;
  // The open files whose names are selected, in the handler's order.
  Utils::Vector<Utils::Ref<JFileItem>> chosenFiles() const;

  // The name with ".ms" added unless it ends so, in exactly that case.
  static QString withExtension(const QString& fileName);

 protected slots:
  void onObjectsDatabaseToggled(bool on);
  void onFilenameChanged(const QString& text);
  void onChooseFilenameClicked();
  void onListDatabasesChanged();
  void onClickHelp();
};

}  // namespace JEditor
