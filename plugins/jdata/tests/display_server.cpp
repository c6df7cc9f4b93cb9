/*
 * Detects an X11 platform from the running application or the environment, and counts colours by
 * gathering pixel values in a set.
 */
#include "display_server.h"

#include <QtGui/QGuiApplication>

#include <set>

namespace JDataTest {

const char kDisplayServerNeeded[] = "needs a display server and Qt's X11 platform (run through xvfb-run)";

bool onDisplayServer() {
  return QGuiApplication::platformName() == QLatin1String("xcb") || qEnvironmentVariable("QT_QPA_PLATFORM") == "xcb";
}

int coloursIn(const QImage& picture, const QRect& area) {
  std::set<QRgb> colours;
  // QRect's bottom() and right() lie inside the area, hence the <=.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) colours.insert(picture.pixel(x, y));
  }
  return int(colours.size());
}

}  // namespace JDataTest
