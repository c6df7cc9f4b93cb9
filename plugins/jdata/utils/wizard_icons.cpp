/*
 * Paints the wizard icons in code, so no image files are needed. Each public function passes its
 * drawing routine to one helper, which supplies a transparent pixmap and wraps the result as an
 * icon.
 */
#include "wizard_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>

namespace JEditor {

namespace {

QIcon drawnIcon(void (*draw)(QPainter&)) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  {
    // The painter must end before the pixmap is handed to the icon, hence the inner scope.
    QPainter painter(&pixmap);
    draw(painter);
  }
  return QIcon(pixmap);
}

void drawJxml(QPainter& painter) {
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(1, 1, 13, 13);
  painter.setPen(QPen(QColor(0, 0, 160), 1.5));
  painter.drawPolyline(QPolygon({QPoint(6, 4), QPoint(3, 8), QPoint(6, 12)}));
  painter.drawPolyline(QPolygon({QPoint(9, 4), QPoint(12, 8), QPoint(9, 12)}));
}

void drawScene(QPainter& painter) {
  painter.setPen(Qt::black);
  painter.setBrush(QColor(120, 170, 230));
  painter.drawRect(2, 7, 11, 7);
  painter.setPen(QColor(220, 160, 0));
  painter.setBrush(QColor(255, 220, 40));
  // Painted after the box, because the star's lower points at y 8 overlap the box's top edge at y
  // 7.
  painter.drawPolygon(QPolygon({QPoint(8, 0), QPoint(9, 3), QPoint(12, 3), QPoint(9, 5), QPoint(10, 8),
                                QPoint(8, 6), QPoint(6, 8), QPoint(7, 5), QPoint(4, 3), QPoint(7, 3)}));
}

}  // namespace

QIcon jxmlWizardIcon() { return drawnIcon(&drawJxml); }

QIcon sceneWizardIcon() { return drawnIcon(&drawScene); }

}  // namespace JEditor
