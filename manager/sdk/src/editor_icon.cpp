/*
 * Paints the icon in code, a bold white J centred on a blue square, so no image file is needed; a
 * QPixmap needs the GUI application to exist first.
 */
#include "editor_icon.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>

namespace JEditor {

QPixmap editorIconImage() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(32, 64, 128));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(24);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("J"));
  return pixmap;
}

}  // namespace JEditor
