/*
 * A plain-text editor in a typewriter font that opens its own search dialogs. The find dialog is
 * not modal and stays in find_ while open, so a second request shows the same one; the go-to
 * dialog lives for one modal run.
 */
#include "jemanager/text_edit.h"

#include "find_dlg_impl.h"
#include "goto_line_dlg_impl.h"
#include "jemanager/prompter.h"
#include "jemanager/text_window.h"

namespace JEditor {

TextEdit::TextEdit(bool readOnly, TextWindow* parent, const char* name) : QTextEdit(parent) {
  setObjectName(QString::fromUtf8(name));
  setAcceptRichText(false);
  QFont font(QStringLiteral("Courier"), 8, QFont::Normal);
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char('x')));
  setLineWrapMode(QTextEdit::NoWrap);
  setReadOnly(readOnly);
}

TextEdit::~TextEdit() {
  // Cut off first, so that a dialog closing later cannot call onCloseFind on an editor being
  // destroyed.
  if (find_) disconnect(find_, nullptr, this, nullptr);
  find_ = nullptr;
}

void TextEdit::onFind() {
  if (!find_) {
    find_ = new FindDlgImpl(this, "TextEditFind");
    // The dialog deletes itself on closing; its closed signal resets find_, which would otherwise
    // dangle.
    find_->setAttribute(Qt::WA_DeleteOnClose);
    find_->setEditor(this);
    connect(find_, &FindDlgImpl::closed, this, &TextEdit::onCloseFind);
  }
  find_->show();
}

void TextEdit::onCloseFind() { find_ = nullptr; }

void TextEdit::onGoto() {
  GotoLineDlgImpl dialog(this, "TextEditGoto");
  dialog.setModal(true);
  dialog.setEditor(this);
  Prompter::current().runForm(dialog);
}

}  // namespace JEditor
