// The go-to-line dialog of a text editor: selects the line asked for, brought to the top of the view, or
// tells why the number is not a line of the text.
#pragma once

#include <QtWidgets/QDialog>

#include "jemanager/export.h"
#include "ui_goto_line_dlg.h"

class QTextEdit;

namespace JEditor {

class JEMANAGER_API GotoLineDlgImpl : public QDialog, public Ui::GotoLineDlg {
  Q_OBJECT

 public:
  GotoLineDlgImpl(QWidget* parent, const char* name);
  void setEditor(QTextEdit* editor) { editor_ = editor; }

 public slots:
  void onClickGoto();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTextEdit* editor_ = nullptr;
};

}  // namespace JEditor
