/*
 * Searches a text editor from a remembered start, kept as paragraph and index. Cursor moves in the
 * editor set this start through cursorMoved, and each search moves it on past the match. The last
 * text outlives the dialog in a static member, which the constructor puts into the next one.
 */
#include "find_dlg_impl.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextEdit>

namespace JEditor {

QString FindDlgImpl::lastText_;

FindDlgImpl::FindDlgImpl(QWidget* parent, const char* name) : QDialog(parent) {
  setupUi(this);
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("FindDlg"));
  resize(minimumSizeHint().expandedTo(QSize(233, 153)));
  connect(btnFind_, &QPushButton::clicked, this, &FindDlgImpl::onClickFind);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
  edtFind_->setText(lastText_);
  edtFind_->selectAll();
}

void FindDlgImpl::setEditor(QTextEdit* editor) {
  editor_ = editor;
  // Takes the present position at once, as the signal reports only later moves.
  cursorMoved();
  connect(editor_, &QTextEdit::cursorPositionChanged, this, &FindDlgImpl::cursorMoved);
}

void FindDlgImpl::cursorMoved() {
  const QTextCursor cursor = editor_->textCursor();
  onCursorPositionChanged(cursor.blockNumber(), cursor.positionInBlock());
}

void FindDlgImpl::onCursorPositionChanged(int paragraph, int index) {
  if (selecting_) return;
  paragraph_ = paragraph;
  index_ = index;
}

void FindDlgImpl::onClickFind() {
  if (!editor_) return;
  QTextDocument* document = editor_->document();
  const bool forward = rbForward_->isChecked();
  const QString text = edtFind_->text();
  QTextCursor start(document);
  const QTextBlock block = document->findBlockByNumber(paragraph_);
  // The block's length counts its separator, so length - 1 is the end of its text. If "hello"
  // (length 6) is left of a longer line, index 12 becomes 5. A paragraph that is gone leaves the
  // start at the document's beginning.
  if (block.isValid()) start.setPosition(block.position() + qMin(index_, block.length() - 1));
  QTextDocument::FindFlags flags;
  if (chkCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (!forward) flags |= QTextDocument::FindBackward;
  selecting_ = true;
  QTextCursor clear = editor_->textCursor();
  clear.clearSelection();
  editor_->setTextCursor(clear);
  // An empty text counts as not found.
  const QTextCursor found = text.isEmpty() ? QTextCursor() : document->find(text, start, flags);
  if (!found.isNull()) {
    editor_->setTextCursor(found);
    // Forwards the next search starts after the match, backwards before it.
    const QTextCursor from(document->findBlock(forward ? found.selectionEnd() : found.selectionStart()));
    paragraph_ = from.blockNumber();
    // Turned into an index within the block: a match from 14 to 17 in a block starting at 10 gives
    // 7 forwards, 4 backwards.
    index_ = (forward ? found.selectionEnd() : found.selectionStart()) - from.block().position();
  } else if (forward) {
    // Wrapping only moves the start; the search from there runs on the next click.
    paragraph_ = 0;
    index_ = 0;
  } else {
    const QTextBlock last = document->lastBlock();
    paragraph_ = last.blockNumber();
    index_ = qMax(0, last.length() - 1);
  }
  selecting_ = false;
}

void FindDlgImpl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtFind_->setFocus();
  edtFind_->selectAll();
}

void FindDlgImpl::closing() {
  // Stored before the signal, so that a slot calling lastFindText() gets the new text.
  lastText_ = edtFind_->text();
  emit closed();
}

void FindDlgImpl::closeEvent(QCloseEvent* event) {
  closing();
  QDialog::closeEvent(event);
}

void FindDlgImpl::reject() {
  closing();
  QDialog::reject();
}

}  // namespace JEditor
