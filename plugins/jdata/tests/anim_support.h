// Animation fixtures made through the run time in an open database: an animation that slides what it drives
// along x, with named segments, and the sample's plinth made an animation heart (a bundle and an animation of
// its name, the bundle driving the plinth); the texts of a menu's entries and its submenus.
#pragma once

#include <QtCore/QStringList>

#include "jmaths/vec.h"
#include "jserver/animation.h"
#include "jserver/database.h"
#include "jserver/group.h"

class QAction;
class QMenu;

namespace JDataTest {

// Track 0 moves from `from` by `by` over `seconds` (track 1 keeps the orientation, track 2 the scale); the
// segments "away" and "back" halve the time. Track 0 is also what moves a texture.
J::Animation slideAnimation(const char* name, const Maths::Vec3<float>& from, const Maths::Vec3<float>& by,
                            float seconds, const J::Database& database);
// The plinth, where it stands, slides 1.5 along x over two seconds.
J::Animation animatePlinth(const J::Database& database);

// The entries in order, "-" for a separator and "Text>" followed by the entries in brackets for a submenu.
QStringList menuTexts(const QMenu& menu);
// The entry at the path of texts through the submenus ("Animate Geometry plinth/Play"); null when missing.
QAction* menuEntry(const QMenu& menu, const QString& path);

}  // namespace JDataTest
