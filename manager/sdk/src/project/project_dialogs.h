// The two dialogs of the project life cycle: the properties dialog, which shows the project's file name and
// edits its name and description, and the progress dialog of a load or a save, with the operation's line, the
// current file's name, an overall bar and a bar for the current file. The forms only build widgets.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include "jemanager/export.h"
#include "jemanager/prompter.h"
#include "ui_project_progress_dlg.h"
#include "ui_project_props_dlg.h"

class JEMANAGER_API ProjectPropsDlg : public QDialog, public Ui_ProjectPropsDlg {
  Q_OBJECT

 public:
  ProjectPropsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
};

class JEMANAGER_API ProjectProgressDlg : public QDialog, public Ui_ProjectProgressDlg {
  Q_OBJECT

 public:
  ProjectProgressDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
};

namespace JEditor {

class JEMANAGER_API ProjectPropsDlgImpl : public ProjectPropsDlg {
  Q_OBJECT

 public:
  ProjectPropsDlgImpl(bool readOnly, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
};

// Shown through the prompter by `show`; the caller sets the text and total, then for each step the index, the
// file name and the file's progress.
class JEMANAGER_API ProjectProgressDlgImpl : public ProjectProgressDlg {
  Q_OBJECT

 public:
  ProjectProgressDlgImpl();
  ~ProjectProgressDlgImpl() override;

  void show();
  void setText(const QString& text);
  void setTotal(unsigned int total);
  void setCurrent(unsigned int index);
  void setCurrentFileName(const QString& name);

 public slots:
  void setCurrentFileProgress(unsigned int percent);

 private:
  void showLabel(QLabel* label, const QString& text);
  void showBar(QProgressBar* bar, int value);
  void showStepLine(unsigned int step);

  QString text_;
  unsigned int total_ = 0;
  std::unique_ptr<Prompter::FormProgress> shown_;
};

}  // namespace JEditor
