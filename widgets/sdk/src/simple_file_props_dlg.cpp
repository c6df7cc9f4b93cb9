/*
 * Shows a file's name with a "Read Only" box and reports whether the file is to be writable.
 * showProperties() builds the dialog, places it, fills it in, runs it through the prompter and
 * reads the box afterwards. The box can be changed only if the caller allows it and the dialog
 * itself is not read-only, and both conditions meet in enableReadOnlyBox().
 */
#include "simple_file_props_dlg.h"

#include <QtGui/QPainter>

#include <memory>

#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"
#include "jewidgets/dlg_helpers.h"
#include "jewidgets/simple_file_props.h"

namespace {

// A sheet of paper with its top right corner folded and four lines of text.
QIcon documentIcon() {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined content, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QPolygon sheet({QPoint(2, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(2, 14)});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawPolygon(sheet);
  // The crease of the fold; the slanted edge from (10, 1) to (13, 4) is already part of the sheet.
  painter.drawPolyline(QPolygon({QPoint(10, 1), QPoint(10, 4), QPoint(13, 4)}));
  painter.setPen(QColor(0, 0, 128));
  for (int y = 6; y <= 12; y += 2) painter.drawLine(4, y, 11, y);
  return QIcon(pixmap);
}

void placeOnDialogScreen(QWidget* dialog) {
  JEditor::Manager* manager = JEditor::Manager::instance();
  // Without a manager the reference stays empty and the dialog is left where Qt puts it.
  Utils::Ref<JEditor::UIManager> ui = manager ? manager->uiManager() : Utils::Ref<JEditor::UIManager>();
  if (ui) ui->placeOnDialogScreen(dialog);
}

}  // namespace

SimpleFilePropsDlg::SimpleFilePropsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "SimpleFilePropsDlg"));
  setModal(modal);
  // At least 380 by 104, and more in either direction if the contents need it.
  resize(minimumSizeHint().expandedTo(QSize(380, 104)));
}

void SimpleFilePropsDlg::languageChange() { retranslateUi(this); }

namespace JEditor {

SimpleFilePropsDlgImpl::SimpleFilePropsDlgImpl(bool readOnlyDialog, QWidget* parent, const char* name, bool modal,
                                               Qt::WindowFlags flags)
    : SimpleFilePropsDlg(parent, name, modal, flags), readOnlyDialog_(readOnlyDialog) {
  edtFilename_->setReadOnly(true);
  // canChangeReadOnly_ is still false here, so the box starts disabled until
  // setCanChangeReadOnly() allows it.
  enableReadOnlyBox();
  connect(chkReadOnly_, &QCheckBox::toggled, this, &SimpleFilePropsDlgImpl::onReadOnlyToggled);
  setWindowIcon(documentIcon());
  if (readOnlyDialog_) setWindowTitle(windowTitle() + QStringLiteral(" (read-only)"));
  DlgHelpers::addHelp(this, btnHelp_, "simplefilepropsdlg.html");
}

// Undoes the addHelp() call of the constructor.
SimpleFilePropsDlgImpl::~SimpleFilePropsDlgImpl() { DlgHelpers::removeHelp(this); }

void SimpleFilePropsDlgImpl::setCanChangeReadOnly(unsigned int canChange) {
  // Only the lowest bit counts: 3 allows the change, 2 does not.
  canChangeReadOnly_ = (canChange & 1u) != 0;
  enableReadOnlyBox();
}

void SimpleFilePropsDlgImpl::onReadOnlyToggled(bool) {}

void SimpleFilePropsDlgImpl::enableReadOnlyBox() { chkReadOnly_->setEnabled(canChangeReadOnly_ && !readOnlyDialog_); }

unsigned int SimpleFileProps::showProperties(bool readOnlyDialog, const char* fileName, unsigned int canChangeReadOnly,
                                             unsigned int writable, QWidget* parent, const char* name, bool modal) {
  auto dialog = std::make_unique<SimpleFilePropsDlgImpl>(readOnlyDialog, parent, name, modal, Qt::WindowFlags());
  placeOnDialogScreen(dialog.get());
  dialog->edtFilename_->setText(QString::fromUtf8(fileName));
  dialog->setCanChangeReadOnly(canChangeReadOnly);
  // The box shows the opposite of writable, so a clear bit 0 ticks it, and the return value below
  // turns the sense round again.
  dialog->chkReadOnly_->setChecked((writable & 1u) == 0);
  Prompter::current().runForm(*dialog);
  return dialog->chkReadOnly_->checkState() == Qt::Unchecked ? 1 : 0;
}

}  // namespace JEditor
