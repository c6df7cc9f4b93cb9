/*
 * Makes an image clip by filling an image with one half-transparent colour, encoding it as PNG in
 * memory and writing those bytes to a new clip from offset 0.
 */
#include "mastering_support.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace JDataTest {

J::Clip imageClip(const char* name, int width, int height, const J::Database& database) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30, 128));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // EXPECT and not ASSERT, whose bare return can't stand in a function that returns a clip.
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  J::Clip clip = J::Clip::create(name, "image/png", database);
  unsigned int done = 0;
  EXPECT_EQ(clip.write(0, bytes.constData(), static_cast<unsigned int>(bytes.size()), done), 0u);
  return clip;
}

}  // namespace JDataTest
