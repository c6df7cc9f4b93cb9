/*
 * Fills the text viewer from a clip, and holds the setup that both clip viewers share. The
 * constructor binds the help, caption, Close button and icon first, then copies the clip's bytes
 * through a temporary buffer into the text field. If loading fails, a message appears and the
 * fields stay empty, but the dialog itself remains usable.
 */
#include "clip/clip_text_dlg_impl.h"

#include <QtGui/QFontDatabase>

#include <memory>
#include <new>

#include "clip/clip_builder.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"

namespace JEditor {

namespace {

void cannotRead(const QString& text) { Prompter::information(nullptr, QStringLiteral("Can't read clip"), text); }

QFont contentsFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

}  // namespace

void setUpClipViewer(QDialog& viewer, QPushButton& help, QPushButton& close, const J::Clip& clip,
                     const char* helpFile) {
  DlgHelpers::addHelp(&viewer, &help, helpFile);
  const QString caption = QStringLiteral("Clip %1").arg(QString::fromUtf8(static_cast<const char*>(clip.name())));
  viewer.setWindowTitle(caption);
  viewer.setWindowIconText(caption);
  QObject::connect(&close, &QPushButton::clicked, &viewer, &QDialog::accept);
  // The builder may have no icon, in which case the window keeps its default one.
  if (const QPixmap* icon = ClipBuilder::instance().pixmap()) viewer.setWindowIcon(QIcon(*icon));
}

ClipTextDlgImpl::ClipTextDlgImpl(const J::Clip& clip, QWidget* parent, const char* name, bool modal,
                                 Qt::WindowFlags flags)
    : ClipTextDlg(parent, name, modal, flags), clip_(clip) {
  setUpClipViewer(*this, *btnHelp_, *btnClose_, clip_, "J_Data/cliptextdlg.html");
  loadContents();
  setSizeGripEnabled(true);
}

// Undoes the help binding that setUpClipViewer made for this dialog.
ClipTextDlgImpl::~ClipTextDlgImpl() { DlgHelpers::removeHelp(this); }

void ClipTextDlgImpl::loadContents() {
  // The buffer gets one byte more than the clip for the terminator: 5 bytes of text need 6. The
  // limit is tested before size + 1 is computed, and a failed allocation gives null instead of an
  // exception.
  const unsigned int size = clip_.size();
  // Nothing the run time takes from a stream is larger; a larger size is not trusted with an allocation.
  std::unique_ptr<char[]> buffer(size <= J::Clip::kMostStreamBytes ? new (std::nothrow) char[size + 1] : nullptr);
  if (!buffer) {
    cannotRead(QStringLiteral("Failed to allocate temporary space for clip"));
    return;
  }
  unsigned int done = 0;
  clip_.read(0, buffer.get(), size, done);
  // A short read is refused as a whole, so a truncated text is never shown as if it were complete.
  if (done != size) {
    cannotRead(QStringLiteral("Failed to read all data from the clip"));
    return;
  }
  // fromUtf8 without a length stops at the first zero byte, and the clip's own data need not
  // contain one.
  buffer[size] = '\0';
  teContents_->setReadOnly(true);
  teContents_->setFont(contentsFont());
  teContents_->setPlainText(QString::fromUtf8(buffer.get()));
  edtMime_->setText(QString::fromUtf8(static_cast<const char*>(clip_.mimeType())));
}

}  // namespace JEditor
