/*
 * Connects the form's widgets to the rules for when a page is complete, and turns their state into
 * answers for the exporter. The slots judge the objects page or the output page again whenever the
 * radio button, the list or the file name changes. The accessors read the widgets afresh on each
 * call, and the chosen names are matched against the file handler's items at that time.
 */
#include "export/msew_impl.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/lookups.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "wizard_page.h"

namespace JEditor {

namespace {

// The cast is unchecked, so a page passed in must be a WizardPage in the form.
void setNextEnabled(QWizardPage* page, bool enabled) { static_cast<WizardPage*>(page)->setComplete(enabled); }

// A sheet of script lines: the wizard's window icon.
QIcon wizardIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  {
    // The painter ends with this block, before the icon is made from the pixmap.
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 0, 11, 15);
    painter.setPen(QColor(0, 64, 160));
    // Lines at 3, 6, 9 and 12, long for odd rows and short for even ones.
    for (int y = 3; y < 14; y += 3) painter.drawLine(4, y, y % 2 ? 11 : 9, y);
  }
  return QIcon(pixmap);
}

}  // namespace

MSEWImpl::MSEWImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MaxScriptExportWizard(parent, name, modal, flags) {
  setWindowIcon(wizardIcon());
  setOption(QWizard::HaveHelpButton);
  DlgHelpers::addHelp(this, nullptr, "J_Data/maxscriptexportwizard.html");
  connect(this, &QWizard::helpRequested, this, &MSEWImpl::onClickHelp);
  connect(rbObjectsDatabase_, &QRadioButton::toggled, this, &MSEWImpl::onObjectsDatabaseToggled);
  connect(edtFilename_, &QLineEdit::textChanged, this, &MSEWImpl::onFilenameChanged);
  connect(btnChooseFile_, &QPushButton::clicked, this, &MSEWImpl::onChooseFilenameClicked);
  connect(listSelectDatabases_, &ListSelector::selectionChanged, this, &MSEWImpl::onListDatabasesChanged);
  QStringList names;
  if (JFileHandler* files = getJFileHandler()) {
    for (unsigned int index = 0; index < files->itemCount(); ++index) names.append(files->item(index)->fileName());
  }
  listSelectDatabases_->setAvailableItems(names);
  // Holds Next back until onFilenameChanged sees some text.
  setNextEnabled(pageOutput_, false);
  setNextEnabled(pageExport_, true);
}

// Pairs with addHelp in the constructor.
MSEWImpl::~MSEWImpl() { DlgHelpers::removeHelp(this); }

bool MSEWImpl::allObjects() const { return rbObjectsAll_->isChecked(); }

QString MSEWImpl::filename() const { return edtFilename_->text(); }

Utils::Vector<Utils::Ref<JFileItem>> MSEWImpl::chosenFiles() const {
  Utils::Vector<Utils::Ref<JFileItem>> chosen;
  JFileHandler* files = getJFileHandler();
  if (!files) return chosen;
  const QStringList selected = listSelectDatabases_->selectedItems();
  for (unsigned int index = 0; index < files->itemCount(); ++index) {
    const FileItem::REF item = files->item(index);
    // Files are matched by name, so two open files with the same name would both be taken.
    if (!selected.contains(item->fileName())) continue;
    if (auto* file = dynamic_cast<JFileItem*>(item.get())) chosen.add(Utils::Ref<JFileItem>(file));
  }
  return chosen;
}

QString MSEWImpl::withExtension(const QString& fileName) {
  // The test minds the case: "a.ms" stays, while "a.MS" becomes "a.MS.ms".
  return fileName.endsWith(QLatin1String(".ms")) ? fileName : fileName + QStringLiteral(".ms");
}

void MSEWImpl::onObjectsDatabaseToggled(bool on) {
  listSelectDatabases_->setEnabled(on);
  // With the choice of files off, the list does not matter and the page is complete.
  setNextEnabled(pageObjects_, !on || !listSelectDatabases_->selectedItems().isEmpty());
}

void MSEWImpl::onFilenameChanged(const QString& text) { setNextEnabled(pageOutput_, !text.isEmpty()); }

void MSEWImpl::onChooseFilenameClicked() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::SaveFile;
  chooser.filter = QStringLiteral("MaxScript files (*.ms)");
  chooser.name = QStringLiteral("Save MaxScript as");
  chooser.caption = chooser.name;
  const QStringList answer = Prompter::current().choose(chooser);
  if (answer.isEmpty() || answer.front().isEmpty()) return;
  // Setting a new text fires textChanged, and so onFilenameChanged completes the page.
  edtFilename_->setText(withExtension(answer.front()));
}

void MSEWImpl::onListDatabasesChanged() {
  setNextEnabled(pageObjects_, !listSelectDatabases_->selectedItems().isEmpty());
}

void MSEWImpl::onClickHelp() {
  if (Manager* manager = Manager::instance()) manager->helpManager()->displayContextHelp();
}

}  // namespace JEditor
