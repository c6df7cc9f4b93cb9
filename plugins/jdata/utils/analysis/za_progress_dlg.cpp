/*
 * Shows two progress bars and two labels while a long job runs in the same thread. Each setter
 * changes its widgets, reports the new text to the prompter if showProgress() was called, and most
 * then let events run through refresh(). The zone count must be set before the first zone index,
 * because the label prints both.
 */
#include "analysis/za_progress_dlg.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>

#include <algorithm>
#include <climits>

#include "analysis/zone_analyser_icon.h"
#include "ui_za_progress_dlg.h"

namespace JEditor {

namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The bar takes an int, so a larger count is cut to INT_MAX instead of turning negative.
int barValue(unsigned int value) { return static_cast<int>(std::min<unsigned int>(value, INT_MAX)); }

// "2 of 5", or "empty of 5" for a bar that was reset.
QString barText(const QProgressBar& bar) {
  // QProgressBar::reset() puts the value below the minimum, which tells an emptied bar from one
  // standing at 0.
  const QString done = bar.value() < bar.minimum() ? QStringLiteral("empty") : QString::number(bar.value());
  return QStringLiteral("%1 of %2").arg(done).arg(bar.maximum());
}

}  // namespace

ZAProgressDlgImpl::ZAProgressDlgImpl(QWidget* parent) : QDialog(parent, kWindowFlags), form_(new Ui::ZAProgressDlg) {
  form_->setupUi(this);
  setObjectName(QStringLiteral("ZAProgressDlgImpl"));
  setModal(true);
  if (const QPixmap* icon = zoneAnalyserIcon()) setWindowIcon(QIcon(*icon));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowIconText(QStringLiteral("Progress"));
}

ZAProgressDlgImpl::~ZAProgressDlgImpl() {
  // Ends the prompter's showing while the form still exists; left to member destruction, it would
  // end after form_ is deleted.
  shown_.reset();
  delete form_;
}

void ZAProgressDlgImpl::showProgress() { shown_ = Prompter::current().showProgressForm(*this); }

void ZAProgressDlgImpl::setZoneCount(unsigned int count) {
  zoneCount_ = count;
  form_->progOverall_->setMaximum(barValue(count));
  report(*form_->progOverall_, barText(*form_->progOverall_));
}

void ZAProgressDlgImpl::setZoneIndex(unsigned int index) {
  // arg() fills the lowest-numbered marker first, so %2 takes the zone and %3 the count. Index 0
  // of 5 reads "Zone 1 of 5", while the bar, which counts finished zones, reads "0 of 5".
  form_->lblProgress_->setText(QStringLiteral("Analysing Zone %2 of %3...").arg(index + 1).arg(zoneCount_));
  form_->progOverall_->setValue(barValue(index));
  form_->progCurrent_->reset();
  report(*form_->lblProgress_, form_->lblProgress_->text());
  report(*form_->progOverall_, barText(*form_->progOverall_));
  report(*form_->progCurrent_, barText(*form_->progCurrent_));
  refresh();
}

void ZAProgressDlgImpl::setCurrentZone(const QString& name) {
  form_->lblCurrentZone_->setText(QStringLiteral("Current Zone: %1").arg(name));
  report(*form_->lblCurrentZone_, form_->lblCurrentZone_->text());
  refresh();
}

void ZAProgressDlgImpl::setCurrentSteps(unsigned int steps) {
  form_->progCurrent_->setMaximum(barValue(steps));
  form_->progCurrent_->reset();
  report(*form_->progCurrent_, barText(*form_->progCurrent_));
  refresh();
}

void ZAProgressDlgImpl::setCurrentProgress(unsigned int step) {
  form_->progCurrent_->setValue(barValue(step));
  report(*form_->progCurrent_, barText(*form_->progCurrent_));
  refresh();
}

void ZAProgressDlgImpl::refresh() {
  update();
  // Handlers of pending events run inside this call, before the analysis goes on.
  QApplication::processEvents();
}

void ZAProgressDlgImpl::report(const QWidget& widget, const QString& value) {
  if (shown_) shown_->shows(widget.objectName(), value);
}

}  // namespace JEditor
