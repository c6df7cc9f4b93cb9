/*
 * Adds behaviour to the import form: it lists the writable files as targets, holds the source page
 * incomplete until a file name is entered, and answers the importer's questions. The combo and
 * files_ are filled together and share their indices, which is how the chosen row leads back to a
 * database. Typing and choosing a file meet in the same text-changed slot.
 */
#include "jxml_iw_impl.h"

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/lookups.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jewidgets/dlg_helpers.h"
#include "jml_file_chooser.h"
#include "wizard_icons.h"
#include "wizard_page.h"

namespace JEditor {

JXmlIWImpl::JXmlIWImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JXmlImportWizard(parent, name, modal, flags) {
  setWindowIcon(jxmlWizardIcon());
  // Without this option QWizard shows no Help button, and helpRequested is not emitted by a click.
  setOption(QWizard::HaveHelpButton);
  DlgHelpers::addHelp(this, nullptr, "J_Data/jxmlimportwizard.html");
  connect(this, &QWizard::helpRequested, this, &JXmlIWImpl::onClickHelp);
  connect(edtFilename_, &QLineEdit::textChanged, this, &JXmlIWImpl::onFilenameChanged);
  connect(btnChooseFile_, &QPushButton::clicked, this, &JXmlIWImpl::onChooseFilenameClicked);
  fillDatabases();
  // An incomplete page keeps Next disabled; onFilenameChanged() lifts this with the first
  // character.
  pageSource_->setComplete(false);
  pageImport_->setComplete(true);
}

JXmlIWImpl::~JXmlIWImpl() { DlgHelpers::removeHelp(this); }

void JXmlIWImpl::fillDatabases() {
  comboDB_->clear();
  JFileHandler* handler = getJFileHandler();
  files_ = handler ? handler->writableItems() : Utils::Vector<Utils::Ref<JFileItem>>();
  comboDB_->setEnabled(files_.count() > 0);
  for (uint32_t index = 0; index < files_.count(); ++index) comboDB_->addItem(files_[index]->displayName());
  if (files_.count() > 0) comboDB_->setCurrentIndex(0);
}

QString JXmlIWImpl::filename() const { return edtFilename_->text(); }

bool JXmlIWImpl::overwrite() const { return chkOverwrite_->isChecked(); }

// An empty combo reports index -1, which must be caught before the conversion to unsigned.
J::Database JXmlIWImpl::targetDatabase() const {
  const int current = comboDB_->currentIndex();
  if (current < 0 || uint32_t(current) >= files_.count()) return J::Database();
  return files_[uint32_t(current)]->database();
}

void JXmlIWImpl::onFilenameChanged(const QString& text) { pageSource_->setComplete(!text.isEmpty()); }

void JXmlIWImpl::onChooseFilenameClicked() {
  const QString name = chooseJmlFile(this, Prompter::Kind::OpenFile, QStringLiteral("J XML Files (*.jml)"),
                                     QStringLiteral("Open J XML file"), QStringLiteral("Select J XML file to import"));
  // A cancelled choice leaves the earlier name in place. Setting the text fires textChanged, so
  // the page's completeness follows without a further call.
  if (!name.isEmpty()) edtFilename_->setText(name);
}

void JXmlIWImpl::onClickHelp() {
  if (Manager* manager = Manager::instance()) manager->helpManager()->displayContextHelp();
}

}  // namespace JEditor
