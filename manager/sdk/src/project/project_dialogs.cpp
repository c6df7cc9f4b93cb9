/*
 * Fills and drives the two dialogs on top of their generated forms, whose setupUi creates the
 * widgets that the derived constructors then adjust. The progress dialog keeps the operation's
 * text and the total and rebuilds its step line from them. Values set through showLabel and
 * showBar go to the widget and, once show has run, also to the prompter's progress object. The
 * steps for each file then process pending events, so the dialog stays alive while the caller's
 * work holds the thread.
 */
#include "project_dialogs.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

namespace {

QString nameOr(const char* name, const char* fallback) {
  return QString::fromUtf8(name && *name ? name : fallback);
}

QIcon letterIcon(const char* letter, const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(letter));
  return QIcon(pixmap);
}

// Also delivers input and other queued events, so slots can run in the middle of the caller's load
// or save.
void processPending() { QCoreApplication::processEvents(); }

}  // namespace

ProjectPropsDlg::ProjectPropsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(nameOr(name, "ProjectPropsDlg"));
  setModal(modal);
  // Each side takes the larger of the layout's need and the design size: a hint of 400 by 180
  // gives 400 by 207.
  resize(minimumSizeHint().expandedTo(QSize(375, 207)));
}

ProjectProgressDlg::ProjectProgressDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(nameOr(name, "ProjectProgressDlg"));
  setModal(modal);
  resize(minimumSizeHint().expandedTo(QSize(339, 110)));
}

namespace JEditor {

// Help comes with the help manager; until then the Help button and F1 do nothing.
ProjectPropsDlgImpl::ProjectPropsDlgImpl(bool readOnly, QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : ProjectPropsDlg(parent, name, modal, flags) {
  edtFilename_->setReadOnly(true);
  edtName_->setReadOnly(readOnly);
  edtDescription_->setReadOnly(readOnly);
  setWindowIcon(letterIcon("P", QColor(32, 64, 128)));
  if (readOnly) setWindowTitle(windowTitle() + QStringLiteral(" (read-only)"));
  edtName_->setFocus();
  edtName_->selectAll();
}

ProjectProgressDlgImpl::ProjectProgressDlgImpl()
    : ProjectProgressDlg(nullptr, "ProjectProgressDlgImpl", true,
                         Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Progress"));
  setWindowIcon(letterIcon("%", QColor(32, 96, 32)));
}

ProjectProgressDlgImpl::~ProjectProgressDlgImpl() = default;

void ProjectProgressDlgImpl::show() {
  // The prompter's object must exist before anything can be reported, so a label set earlier by
  // setText and setTotal is passed on here.
  shown_ = Prompter::current().showProgressForm(*this);
  shown_->shows(lblProgress_->objectName(), lblProgress_->text());
}

void ProjectProgressDlgImpl::setText(const QString& text) {
  text_ = text;
  showStepLine(1);
  repaint();
}

void ProjectProgressDlgImpl::setTotal(unsigned int total) {
  total_ = total;
  showStepLine(1);
}

void ProjectProgressDlgImpl::setCurrent(unsigned int index) {
  showStepLine(index + 1);
  // The index counts finished files, so the bar trails the step line: index 1 of 4 reads "file 2
  // of 4" at 25 percent, and the last file starts at 75. A total of 0 gives 0 instead of a
  // division by zero.
  const double share = total_ ? static_cast<double>(index) / total_ * 100.0 : 0.0;
  showBar(progOverall_, static_cast<int>(share));
  progCurrent_->reset();
  repaint();
  processPending();
}

void ProjectProgressDlgImpl::setCurrentFileName(const QString& name) {
  showLabel(lblCurrFilename_, name);
  processPending();
}

void ProjectProgressDlgImpl::setCurrentFileProgress(unsigned int percent) {
  showBar(progCurrent_, static_cast<int>(percent));
  repaint();
  processPending();
}

void ProjectProgressDlgImpl::showStepLine(unsigned int step) {
  showLabel(lblProgress_, QStringLiteral("%1 file %2 of %3...").arg(text_).arg(step).arg(total_));
}

void ProjectProgressDlgImpl::showLabel(QLabel* label, const QString& text) {
  label->setText(text);
  label->update();
  if (shown_) shown_->shows(label->objectName(), text);
}

void ProjectProgressDlgImpl::showBar(QProgressBar* bar, int value) {
  bar->setValue(value);
  bar->update();
  if (shown_) shown_->shows(bar->objectName(), QString::number(value));
}

}  // namespace JEditor
