/*
 * Paints the 16 x 16 pictures with QPainter, so that no image files are needed. A call begins with
 * a transparent pixmap, then draws either a sheet with marks on it or the three faces of a cube,
 * and returns the result by value.
 */
#include "jejwidgets/small_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

namespace JEditor {

namespace {

const int kSize = 16;

QPixmap blank() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined contents, so the corners around a shape would show garbage without
  // this fill.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void drawSheet(QPainter& painter) {
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(2, 1, 11, 13);
}

}  // namespace

QPixmap propertiesIcon() {
  QPixmap pixmap = blank();
  QPainter painter(&pixmap);
  drawSheet(painter);
  painter.setPen(QColor(0, 0, 160));
  // Gives four lines, at y = 4, 6, 8 and 10, inside the sheet's outline.
  for (int y = 4; y <= 11; y += 2) painter.drawLine(4, y, 11, y);
  return pixmap;
}

QPixmap newObjectIcon() {
  QPixmap pixmap = blank();
  QPainter painter(&pixmap);
  drawSheet(painter);
  painter.setPen(QPen(QColor(0, 128, 0), 2));
  painter.drawLine(8, 4, 8, 11);
  painter.drawLine(4, 8, 11, 8);
  return pixmap;
}

QPixmap newObjectDialogIcon() {
  QPixmap pixmap = blank();
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(QColor(230, 200, 90));
  painter.drawPolygon(QPolygon({QPoint(1, 5), QPoint(8, 2), QPoint(14, 5), QPoint(8, 8)}));
  painter.setBrush(QColor(190, 150, 50));
  painter.drawPolygon(QPolygon({QPoint(1, 5), QPoint(8, 8), QPoint(8, 15), QPoint(1, 12)}));
  painter.setBrush(QColor(150, 110, 30));
  painter.drawPolygon(QPolygon({QPoint(8, 8), QPoint(14, 5), QPoint(14, 12), QPoint(8, 15)}));
  return pixmap;
}

}  // namespace JEditor
