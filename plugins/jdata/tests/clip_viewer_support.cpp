/*
 * Makes clips and pictures for the viewer tests and catches the addresses they open. Pictures are
 * encoded in memory and stored as clip bytes; a PNG can be given other declared sides while its
 * pixel data stays as it was.
 */
#include "clip_viewer_support.h"

#include <QtCore/QBuffer>
#include <QtGui/QDesktopServices>

namespace JDataTest {

namespace {

uint32_t crc32Of(const char* bytes, int size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int index = 0; index < size; ++index) {
    crc ^= static_cast<uint8_t>(bytes[index]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(QByteArray& bytes, int at, uint32_t value) {
  for (int index = 0; index < 4; ++index) bytes[at + index] = static_cast<char>(value >> (8 * (3 - index)));
}

}  // namespace

// With empty bytes nothing is written, and the clip is returned as created.
J::Clip clipOf(const J::Database& database, const char* name, const char* mimeType, const QByteArray& bytes) {
  J::Clip clip = J::Clip::create(name, mimeType, database);
  unsigned int done = 0;
  if (!bytes.isEmpty()) clip.write(0, bytes.constData(), static_cast<unsigned int>(bytes.size()), done);
  return clip;
}

QByteArray bytesOfImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray pngOf(const QImage& image) { return bytesOfImage(image, "PNG"); }

QByteArray withSides(QByteArray png, uint32_t width, uint32_t height) {
  // After the 8-byte signature: the IHDR chunk's length, type, width, height, ... and its check sum at 29.
  putBigEndian(png, 16, width);
  putBigEndian(png, 20, height);
  // The sum covers the chunk's type and its 13 data bytes, 17 from offset 12, so it must follow
  // both size writes.
  putBigEndian(png, 29, crc32Of(png.constData() + 12, 17));
  return png;
}

OpenedPages::OpenedPages() {
  for (const char* scheme : {"file", "http", "https"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
}

// Qt's handlers are global and would otherwise still point at this object after its end.
OpenedPages::~OpenedPages() {
  for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedPages::open(const QUrl& url) { pages.append(url.toString()); }

}  // namespace JDataTest
