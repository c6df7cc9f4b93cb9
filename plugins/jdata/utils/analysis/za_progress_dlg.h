// The zone analyser's progress window: which zone is analysed, a bar over the zones and a bar over the groups
// of the current zone. Each update repaints the window and lets pending events run, so that the window stays
// drawn through the long analysis; shown through the prompter, each update is also reported to it.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include "jemanager/prompter.h"

namespace Ui {
class ZAProgressDlg;
}

namespace JEditor {

class ZAProgressDlgImpl : public QDialog {
 public:
  explicit ZAProgressDlgImpl(QWidget* parent = nullptr);
  ~ZAProgressDlgImpl() override;

  // Shows the window through the prompter in place, until it is destroyed.
  void showProgress();

  void setZoneCount(unsigned int count);
  // i counts from 0.
  void setZoneIndex(unsigned int index);
  void setCurrentZone(const QString& name);
  // Sets the current bar's total steps and empties it.
  void setCurrentSteps(unsigned int steps);
  void setCurrentProgress(unsigned int step);

 private:
  void refresh();
  // Tells the prompter what a widget now shows.
  void report(const QWidget& widget, const QString& value);

  Ui::ZAProgressDlg* form_;
  std::unique_ptr<Prompter::FormProgress> shown_;
  unsigned int zoneCount_ = 0;
};

}  // namespace JEditor
