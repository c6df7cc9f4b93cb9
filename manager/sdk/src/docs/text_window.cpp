/*
 * A main window around one text editor, tied to a document through its DocView. Text comes in by
 * read and goes out by write, both as UTF-8; an edit marks the view changed and renews the
 * caption. Bytes that do not survive the trip through QString set unfaithful_, which makes the
 * editor read-only and canWrite false. Focus events of the editor, caught by the event filter,
 * make this the active view and create or delete its shortcuts.
 */
#include "jemanager/text_window.h"

#include <QtCore/QEvent>
#include <QtGui/QCloseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

#include "jemanager/prompter.h"
#include "jnet/stream.h"
#include "log_category.h"

namespace JEditor {

namespace {

constexpr unsigned int kPiece = 1024;

// Encodes the text again and compares. A stray byte 0xFF, for example, decodes to U+FFFD and comes
// back as the three bytes EF BF BD, so the check fails. A zero byte would survive the trip and is
// therefore tested apart.
bool faithfulText(const QByteArray& bytes, const QString& text) {
  return !bytes.contains('\0') && text.toUtf8() == bytes;
}

}  // namespace

TextWindow::TextWindow(DocItem* document, const char* viewDesc, QWidget* parent, const char* name,
                       unsigned int flags)
    : QMainWindow(parent, Qt::WindowFlags(static_cast<int>(flags))) {
  setObjectName(QString::fromUtf8(name));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(320, 240);
  editor_ = new TextEdit(document->readOnly(), this, "TextEdit");
  setCentralWidget(editor_);
  view_ = new DocView(this, document, QString::fromUtf8(viewDesc));
  view_->requestSetActive();
  connect(editor_, &QTextEdit::textChanged, this, &TextWindow::onTextChanged);
  editor_->installEventFilter(this);
  // With a focus proxy the focus events go to that widget, so it is watched as well.
  if (QWidget* proxy = editor_->focusProxy()) proxy->installEventFilter(this);
  makeToolBar();
  updateCaption();
}

TextWindow::~TextWindow() {
  // Sent while the members still exist, so a receiver can still ask for the file name.
  emit closing();
  view_ = nullptr;
}

// Reads until a successful read gives 0 bytes. The pieces are joined before decoding, because a
// UTF-8 character may straddle two of them. The text is filled in even when the result is false.
bool TextWindow::ReadStreamToQString(Net::ReadStream* stream, QString& text) {
  QByteArray bytes;
  char piece[kPiece];
  unsigned int got = 0;
  bool ok = true;
  while ((ok = stream->read(piece, kPiece, got, true)) && got > 0) bytes.append(piece, static_cast<int>(got));
  text = QString::fromUtf8(bytes);
  return ok && faithfulText(bytes, text);
}

// A write may take fewer bytes than offered, so the loop goes on from the count already sent. A
// write of 0 bytes counts as a failure, or the loop would never end. Empty text succeeds without a
// write.
bool TextWindow::QStringToWriteStream(const QString& text, Net::WriteStream* stream) {
  if (!stream) return false;
  const QByteArray bytes = text.toUtf8();
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    unsigned int done = 0;
    if (!stream->write(bytes.constData() + sent, static_cast<unsigned int>(bytes.size() - sent), done, true) ||
        done == 0) {
      JEMANAGER_WARNING("Error writing to file.");
      return false;
    }
    sent += done;
  }
  return true;
}

void TextWindow::read(Net::ReadStream* stream) {
  if (!stream) return;
  // setPlainText emits textChanged; the flag keeps onTextChanged from marking a freshly loaded
  // document as changed.
  loading_ = true;
  QString text;
  unfaithful_ = !ReadStreamToQString(stream, text);
  if (unfaithful_) {
    JEMANAGER_INFO("'%s' is not plain UTF-8 text: it opens read-only", filename().toUtf8().constData());
  }
  editor_->setPlainText(text);
  editor_->setReadOnly(textReadOnly());
  loading_ = false;
  updateCaption();
}

bool TextWindow::write(Net::WriteStream* stream) {
  const bool written = QStringToWriteStream(editor_->toPlainText(), stream);
  updateCaption();
  return written;
}

// Writing a text that was not decoded faithfully would replace the original bytes with altered
// ones.
bool TextWindow::canWrite() { return editor_ && !unfaithful_; }

QString TextWindow::filename() const { return view_ ? view_->docItem()->fileName() : QString(); }

void TextWindow::onTextChanged() {
  if (loading_) return;
  view_->markChanged();
  updateCaption();
}

bool TextWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) activate();
  if (event->type() == QEvent::FocusOut) deactivate();
  return QMainWindow::eventFilter(watched, event);
}

void TextWindow::closeEvent(QCloseEvent* event) {
  if (view_ && view_->isChanged()) {
    Prompter::Message message;
    message.parent = this;
    message.caption = QStringLiteral("Save changes ?");
    message.text = QStringLiteral("Save changes to %1 ?").arg(filename());
    message.buttons = QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")};
    message.escapeButton = 1;
    // The answer is the index of the button: 0 is Yes, and Escape counts as 1, which is No.
    if (Prompter::current().message(message) == 0) view_->docItem()->save();
  }
  event->accept();
}

void TextWindow::makeToolBar() {
  QToolBar* bar = new QToolBar(QStringLiteral("Notepad"), this);
  bar->setObjectName(QStringLiteral("Notepad"));
  // Hidden, so that the main window's context menu offers no entry to switch the bar off.
  bar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, bar);
  QAction* find = bar->addAction(QIcon::fromTheme(QStringLiteral("edit-find"),
                                                  style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                                 QStringLiteral("Find text"), editor_, &TextEdit::onFind);
  find->setToolTip(QStringLiteral("Find text"));
  QAction* jump = bar->addAction(
      QIcon::fromTheme(QStringLiteral("go-jump"), style()->standardIcon(QStyle::SP_ArrowRight)),
      QStringLiteral("Goto line"), editor_, &TextEdit::onGoto);
  jump->setToolTip(QStringLiteral("Goto line"));
}

// The flag stops a second entry, should the request for activation move the focus and bring the
// event filter back here. The shortcuts exist only between activate and deactivate, so the same
// keys in several open windows do not become ambiguous.
void TextWindow::activate() {
  if (activating_) return;
  activating_ = true;
  view_->requestSetActive();
  if (!findKey_) findKey_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, editor_, &TextEdit::onFind);
  if (!gotoKey_) gotoKey_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, editor_, &TextEdit::onGoto);
  activating_ = false;
}

void TextWindow::deactivate() {
  delete findKey_;
  findKey_ = nullptr;
  delete gotoKey_;
  gotoKey_ = nullptr;
}

bool TextWindow::textReadOnly() const { return view_->docItem()->readOnly() || unfaithful_; }

// A changed notes.txt shows as "notes.txt *"; the read-only mark also appears for a text that was
// not decoded faithfully.
void TextWindow::updateCaption() {
  if (!view_) return;
  QString caption = filename();
  if (view_->isChanged()) caption += QStringLiteral(" *");
  if (textReadOnly()) caption += QStringLiteral(" (read-only)");
  setWindowTitle(caption);
  setWindowIconText(caption);
}

}  // namespace JEditor
