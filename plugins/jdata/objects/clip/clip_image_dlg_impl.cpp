/*
 * Shows a clip's picture in a dialog sized to fit it. The constructor connects the viewer's
 * buttons and then runs loadPicture, which reads the clip's stream through an image source, fills
 * the text fields, unpacks into an RGBA pixmap and turns that into a Qt image. Its result is kept
 * in loaded, since the dialog object exists even when loading fails. resizeEvent keeps the preview
 * square at any window size.
 */
#include "clip/clip_image_dlg_impl.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>

#include <algorithm>

#include "clip/clip_files.h"
#include "clip/clip_text_dlg_impl.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jimage/source.h"

namespace JEditor {

namespace {

// Room around the contents, and the height the fields and buttons take above and below the preview.
constexpr int kMargin = 10;
constexpr int kFieldsHeight = 176;
// Least width of the contents, without the margins at either side.
constexpr int kNarrowest = 285;

void tell(const QString& caption, const QString& text) { Prompter::information(nullptr, caption, text); }

void cannotLoad() {
  tell(QStringLiteral("Can't load image"), QStringLiteral("Failed to load the image from the clip."));
}

void cannotCreate() { tell(QStringLiteral("Can't create image"), QStringLiteral("Qt was unable to create the image.")); }

// The pixmap's pixels, its row 0 (the picture's bottom row) put last.
QImage imageOf(const Image::Pixmap& pixmap) {
  const int width = static_cast<int>(pixmap.width());
  const int height = static_cast<int>(pixmap.height());
  QImage image(width, height, QImage::Format_ARGB32);
  // Qt gives a null image for an empty size or when memory runs out; the caller tests for it.
  if (image.isNull()) return image;
  image.fill(0u);
  Image::Format* format = pixmap.format();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - y));
    for (int x = 0; x < width; ++x) {
      line[x] = format->getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), &pixmap).value();
    }
  }
  return image;
}

}  // namespace

ClipImageDlgImpl::ClipImageDlgImpl(const J::Clip& clip, QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : ClipImageDlg(parent, name, modal, flags), clip_(clip) {
  setUpClipViewer(*this, *btnHelp_, *btnClose_, clip_, "J_Data/clipimagedlg.html");
  setSizeGripEnabled(true);
  loaded = loadPicture();
}

ClipImageDlgImpl::~ClipImageDlgImpl() { DlgHelpers::removeHelp(this); }

QString ClipImageDlgImpl::formatName(unsigned int type) {
  static const char* const kNames[] = {"RGB565",   "RGBA5551", "RGBA4444", "RGB888", "RGBA8888", "BGR565", "BGRA5551",
                                       "BGRA4444", "BGR888",   "BGRA8888", "GREY8",  "IDX8",     "IDX4"};
  // Type numbers start at 1 and the table at 0: 1 gives RGB565, 13 gives IDX4, and 0 or 14 gives
  // Unknown. A new name needs the upper bound raised with it.
  return type >= 1 && type <= 13 ? QString::fromLatin1(kNames[type - 1]) : QStringLiteral("Unknown");
}

bool ClipImageDlgImpl::loadPicture() {
  Utils::Ref<Image::Pixmap> pixmap;
  {
    // Declared before the reader, so that at the end of the block the reader goes first and the
    // stream it reads from is released after it. The pixmap stands outside the block because it is
    // still needed then.
    StreamHold stream;
    *stream.out() = clip_.data();
    const Utils::Ref<Image::Source> reader(stream.get() ? Image::Source::create(stream.get()) : nullptr);
    // Covers both a clip that gives no stream and a stream for which no reader could be made.
    if (!reader) {
      cannotLoad();
      return false;
    }
    const unsigned int width = reader->width();
    const unsigned int height = reader->height();
    setMinimumSize(kNarrowest + 2 * kMargin, kFieldsHeight + 1);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setMaximumSize(screen->size());
    // The size limits are set before this, so the resize is held to the screen. A picture of 100
    // by 200 asks for 305 by 376, since its width is raised to 285 before the margins; resizeEvent
    // then gets a side of 200 from min(285, 200).
    resize(static_cast<int>(std::max<unsigned int>(width, kNarrowest)) + 2 * kMargin,
           static_cast<int>(height) + kFieldsHeight);
    edtWidth_->setText(QString::number(width));
    edtHeight_->setText(QString::number(height));
    edtMime_->setText(QString::fromUtf8(static_cast<const char*>(clip_.mimeType())));
    edtFormat_->setText(formatName(reader->format() ? reader->format()->type() : Image::Format::None));
    // A pixmap keeps 16-bit sizes and may get no pixels: the reader is only handed one of the picture's size.
    pixmap = new Image::Pixmap(width, height, Image::Format::create(Image::Format::Rgba8888));
    // A width of 70000 would be kept as 4464 in 16 bits and is caught by the comparison. Failing
    // here or later leaves the text fields filled but sets no picture.
    if (pixmap->width() != width || pixmap->height() != height || width == 0 || height == 0) {
      cannotCreate();
      return false;
    }
    reader->read(pixmap.get(), 0);
    // The reader's own state tells whether the unpacking worked, so it is asked after the read and
    // before the pixels are used.
    if (!reader->valid()) {
      tell(QStringLiteral("Can't unpack image"),
           QStringLiteral("Could not unpack this image. Check the message log for further information."));
      return false;
    }
  }
  const QImage image = imageOf(*pixmap);
  if (image.isNull()) {
    cannotCreate();
    return false;
  }
  pix_->setPixmap(QPixmap::fromImage(image));
  return true;
}

void ClipImageDlgImpl::resizeEvent(QResizeEvent* event) {
  const QSize size = event->size();
  layoutDlg_->resize(size.width() - 2 * kMargin, size.height() - 2 * kMargin);
  // The largest square that fits: a window of 400 by 300 gives min(380, 124) = 124. A window lower
  // than the fields would give a negative side, which becomes 0.
  const int side = std::max(0, std::min(size.width() - 2 * kMargin, size.height() - kFieldsHeight));
  // Equal minimum and maximum fix the label at that side, so the layout can neither stretch nor
  // squeeze it.
  pix_->setMinimumSize(side, side);
  pix_->setMaximumSize(side, side);
  edtCwidth_->setText(QString::number(side));
  edtCheight_->setText(QString::number(side));
  ClipImageDlg::resizeEvent(event);
}

}  // namespace JEditor
