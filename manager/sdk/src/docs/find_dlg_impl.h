// The find dialog of a text editor: searches forwards or backwards from where the editor's cursor was last,
// wraps round when nothing more is found, and keeps the last search text for every find dialog.
#pragma once

#include <QtWidgets/QDialog>

#include "jemanager/export.h"
#include "ui_find_dlg.h"

class QTextEdit;

namespace JEditor {

class JEMANAGER_API FindDlgImpl : public QDialog, public Ui::FindDlg {
  Q_OBJECT

 public:
  FindDlgImpl(QWidget* parent, const char* name);

  // Searches from the editor's cursor, and from wherever it moves later.
  void setEditor(QTextEdit* editor);
  static QString lastFindText() { return lastText_; }

 public slots:
  void onClickFind();
  void onCursorPositionChanged(int paragraph, int index);
  void reject() override;

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void cursorMoved();
  void closing();

  QTextEdit* editor_ = nullptr;
  int paragraph_ = 0;
  int index_ = 0;
  // Set while the dialog selects a match, so that the selection does not move the start.
  bool selecting_ = false;
  static QString lastText_;
};

}  // namespace JEditor
