// The J XML export wizard at work: Next on each page follows what the page asks for, "..." chooses the output
// file, and the accessors give the exporter the user's choices as the widgets hold them.
#pragma once

#include "jejwidgets/j_file_item.h"
#include "jutils/vector.h"
#include "jxml_export_wizard.h"

class QButtonGroup;

namespace JEditor {

class JXmlEWImpl : public JXmlExportWizard {
  Q_OBJECT

 public:
  enum CreatorMode { AnyCreator = 0, JEditorCreated = 1, CustomCreator = 2 };

  JXmlEWImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
  ~JXmlEWImpl() override;

  QString filename() const;
  QString creator() const;
  bool selectedDatabasesOnly() const;
  int creatorMode() const;
  // The open files whose names are selected, in the handler's order.
  Utils::Vector<Utils::Ref<JFileItem>> selectedFiles() const;
  bool exportEnvironment() const { return chkEnvironment_->isChecked(); }
  bool exportShaders() const { return chkShaders_->isChecked(); }
  bool exportFxAssets() const { return chkFxAssets_->isChecked(); }
  bool exportFxPlacement() const { return chkFxPlacement_->isChecked(); }
  bool exportLightAssets() const { return chkLightAssets_->isChecked(); }
  bool exportLightPlacement() const { return chkLightPlacement_->isChecked(); }
  bool exportSoundAssets() const { return chkSoundGeoms_->isChecked(); }
  bool exportSoundClips() const { return chkSoundClips_->isChecked(); }
  bool exportSoundPlacement() const { return chkSoundPlacement_->isChecked(); }
  bool exportCameraPlacement() const { return chkCameraPlacement_->isChecked(); }
  bool exportOtherPlacement() const { return chkOtherPlacement_->isChecked(); }

 private slots:
  void onDatabaseSelectedToggled(bool on);
  // Sound clips alone exports nothing: it only says how sounds are packed.
  void onOTToggled();
  void onFilenameChanged(const QString& text);
  // A name chosen without the extension ".jml", in any case, gets it.
  void onChooseFilenameClicked();
  void onListDatabasesChanged();
  void onCreatorChanged();
  void onClickHelp();

 private:
  QButtonGroup* creatorButtons_;
};

}  // namespace JEditor
