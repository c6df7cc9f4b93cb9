/*
 * Keeps the wizard's Next buttons in step with its widgets: the constructor fills the database
 * list, groups the creator radio buttons and connects the inputs to slots, which recompute whether
 * a page is complete. No copy of the choices is held, so the accessors read the widgets at the
 * moment of the call and can still answer after the form has closed, as long as the object lives.
 */
#include "jxml_ew_impl.h"

#include <QtWidgets/QButtonGroup>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/lookups.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jewidgets/dlg_helpers.h"
#include "jml_file_chooser.h"
#include "wizard_icons.h"
#include "wizard_page.h"

namespace JEditor {

JXmlEWImpl::JXmlEWImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JXmlExportWizard(parent, name, modal, flags), creatorButtons_(new QButtonGroup(btnGrpCreatorPackage_)) {
  setWindowIcon(jxmlWizardIcon());
  setOption(QWizard::HaveHelpButton);
  DlgHelpers::addHelp(this, nullptr, "J_Data/jxmlexportwizard.html");
  connect(this, &QWizard::helpRequested, this, &JXmlEWImpl::onClickHelp);
  // The names are taken once, here, so a file opened while the wizard stands is not offered.
  // Without a handler the list stays as the form made it.
  if (JFileHandler* files = getJFileHandler()) {
    QStringList names;
    for (unsigned int index = 0; index < files->itemCount(); ++index) names.append(files->item(index)->fileName());
    listSelectDatabases_->setAvailableItems(names);
  }
  creatorButtons_->addButton(rbCreatorAll_, AnyCreator);
  creatorButtons_->addButton(rbCreatorJEditor_, JEditorCreated);
  creatorButtons_->addButton(rbCreatorCustom_, CustomCreator);
  connect(rbDatabasesSelected_, &QRadioButton::toggled, this, &JXmlEWImpl::onDatabaseSelectedToggled);
  connect(edtFilename_, &QLineEdit::textChanged, this, &JXmlEWImpl::onFilenameChanged);
  connect(btnChooseFile_, &QPushButton::clicked, this, &JXmlEWImpl::onChooseFilenameClicked);
  connect(listSelectDatabases_, &ListSelector::selectionChanged, this, &JXmlEWImpl::onListDatabasesChanged);
  // One slot serves both signals: Qt drops the id and the text, and the slot reads the widgets
  // instead.
  connect(creatorButtons_, &QButtonGroup::idClicked, this, &JXmlEWImpl::onCreatorChanged);
  connect(edtCreator_, &QLineEdit::textChanged, this, &JXmlEWImpl::onCreatorChanged);
  for (QCheckBox* box : {chkEnvironment_, chkSoundGeoms_, chkFxAssets_, chkSoundClips_, chkFxPlacement_,
                         chkSoundPlacement_, chkLightAssets_, chkCameraPlacement_, chkLightPlacement_,
                         chkOtherPlacement_, chkShaders_}) {
    connect(box, &QCheckBox::toggled, this, &JXmlEWImpl::onOTToggled);
  }
  // The slots run only on a change, so the starting state is set by hand: Next waits for a ticked
  // type and for a file name, while pageExport_ asks for nothing.
  pageObjectTypes_->setComplete(false);
  pageOutput_->setComplete(false);
  pageExport_->setComplete(true);
}

JXmlEWImpl::~JXmlEWImpl() { DlgHelpers::removeHelp(this); }

QString JXmlEWImpl::filename() const { return edtFilename_->text(); }

QString JXmlEWImpl::creator() const { return edtCreator_->text(); }

bool JXmlEWImpl::selectedDatabasesOnly() const { return !rbDatabasesAll_->isChecked(); }

int JXmlEWImpl::creatorMode() const {
  if (rbCreatorAll_->isChecked()) return AnyCreator;
  return rbCreatorJEditor_->isChecked() ? JEditorCreated : CustomCreator;
}

// Matches by file name, so the order of selecting has no effect: with a, b and c open and c then a
// selected, the result is a, c. An item that is not a JFileItem is left out, and without a handler
// the result is empty.
Utils::Vector<Utils::Ref<JFileItem>> JXmlEWImpl::selectedFiles() const {
  Utils::Vector<Utils::Ref<JFileItem>> chosen;
  JFileHandler* files = getJFileHandler();
  if (!files) return chosen;
  const QStringList selected = listSelectDatabases_->selectedItems();
  for (unsigned int index = 0; index < files->itemCount(); ++index) {
    const FileItem::REF item = files->item(index);
    if (!selected.contains(item->fileName())) continue;
    if (auto* file = dynamic_cast<JFileItem*>(item.get())) chosen.add(Utils::Ref<JFileItem>(file));
  }
  return chosen;
}

void JXmlEWImpl::onDatabaseSelectedToggled(bool on) {
  listSelectDatabases_->setEnabled(on);
  // Off completes the page whatever the list holds; on with an empty selection blocks it until
  // onListDatabasesChanged sees a choice.
  pageDatabases_->setComplete(!on || !listSelectDatabases_->selectedItems().isEmpty());
}

void JXmlEWImpl::onOTToggled() {
  bool any = false;
  for (const QCheckBox* box : {chkEnvironment_, chkSoundGeoms_, chkFxAssets_, chkFxPlacement_, chkSoundPlacement_,
                               chkLightAssets_, chkCameraPlacement_, chkLightPlacement_, chkOtherPlacement_,
                               chkShaders_}) {
    any = any || box->isChecked();
  }
  pageObjectTypes_->setComplete(any);
}

void JXmlEWImpl::onFilenameChanged(const QString& text) { pageOutput_->setComplete(!text.isEmpty()); }

void JXmlEWImpl::onChooseFilenameClicked() {
  const QString name = chooseJmlFile(this, Prompter::Kind::SaveFile, QStringLiteral("J XML files (*.jml)"),
                                     QStringLiteral("Save J XML as"), QStringLiteral("Save J XML as"));
  // An empty name leaves the former file name and the page's state alone.
  if (!name.isEmpty()) edtFilename_->setText(name);
}

void JXmlEWImpl::onListDatabasesChanged() {
  pageDatabases_->setComplete(!listSelectDatabases_->selectedItems().isEmpty());
}

// The text stays in the disabled field, so going back to the custom button judges the kept text:
// "abc" completes the page at once, an empty field does not.
void JXmlEWImpl::onCreatorChanged() {
  if (!rbCreatorCustom_->isChecked()) {
    edtCreator_->setEnabled(false);
    pageCreatorPackage_->setComplete(true);
    return;
  }
  edtCreator_->setEnabled(true);
  pageCreatorPackage_->setComplete(!edtCreator_->text().isEmpty());
}

void JXmlEWImpl::onClickHelp() {
  if (Manager* manager = Manager::instance()) manager->helpManager()->displayContextHelp();
}

}  // namespace JEditor
