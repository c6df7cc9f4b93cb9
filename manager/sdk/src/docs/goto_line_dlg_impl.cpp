/*
 * The Go button drives it all: the typed number is checked against the block count of the editor
 * handed over by setEditor, then that block is selected and the dialog accepted. A refused number
 * leaves the dialog open for another try, and with no editor set the click does nothing.
 */
#include "goto_line_dlg_impl.h"

#include <QtGui/QTextBlock>
#include <QtWidgets/QTextEdit>

#include "jemanager/prompter.h"

namespace JEditor {

GotoLineDlgImpl::GotoLineDlgImpl(QWidget* parent, const char* name) : QDialog(parent) {
  setupUi(this);
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("GotoLineDlg"));
  resize(minimumSizeHint().expandedTo(QSize(199, 75)));
  connect(btnGoto_, &QPushButton::clicked, this, &GotoLineDlgImpl::onClickGoto);
}

void GotoLineDlgImpl::onClickGoto() {
  if (!editor_) return;
  bool number = false;
  const int line = edtLine_->text().toInt(&number, 10);
  const int count = editor_->document()->blockCount();
  if (!number) {
    Prompter::information(this, QStringLiteral("Invalid line"), QStringLiteral("Invalid line number"));
    return;
  }
  if (line < 1 || line > count) {
    Prompter::information(this, QStringLiteral("Invalid line"),
                          QStringLiteral("Line number must be between 1 and %1").arg(count));
    return;
  }
  // Starting from the end of the text makes the second scroll come from below, and it goes no
  // further than needed, which puts the line at the top of the view.
  editor_->moveCursor(QTextCursor::End);
  editor_->ensureCursorVisible();
  QTextCursor cursor(editor_->document()->findBlockByNumber(line - 1));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  editor_->setTextCursor(cursor);
  editor_->ensureCursorVisible();
  accept();
}

void GotoLineDlgImpl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtLine_->setFocus();
}

}  // namespace JEditor
