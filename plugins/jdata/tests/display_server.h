// What the tests that draw on a display server share: whether Qt draws on one (CTest runs them through
// xvfb-run with Qt's X11 platform), and how many colours an area of what the server shows holds.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QImage>

namespace JDataTest {

// Why a test that needs a display server skips without one.
extern const char kDisplayServerNeeded[];

bool onDisplayServer();
// The number of distinct colours in the area: a box with its text shows three or more, a blank one.
int coloursIn(const QImage& picture, const QRect& area);

}  // namespace JDataTest
