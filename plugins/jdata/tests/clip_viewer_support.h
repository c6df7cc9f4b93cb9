// What the tests of the clip viewers share: clips made from bytes, PNG files written by Qt (and one whose
// header claims other sides), and the help pages the editor was asked to show.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include "jserver/clip.h"
#include "jserver/database.h"

namespace JDataTest {

J::Clip clipOf(const J::Database& database, const char* name, const char* mimeType, const QByteArray& bytes);
QByteArray pngOf(const QImage& image);
QByteArray bytesOfImage(const QImage& image, const char* format);
// The PNG with the sides in its header replaced (and the header's check sum made right again).
QByteArray withSides(QByteArray png, uint32_t width, uint32_t height);

// While it lives, the file pages the editor opens are recorded rather than shown.
class OpenedPages : public QObject {
  Q_OBJECT

 public:
  OpenedPages();
  ~OpenedPages() override;

  QStringList pages;

 public slots:
  void open(const QUrl& url);
};

}  // namespace JDataTest
