// Animations for the tests of the animation dialog that the run time's handles cannot make: one whose last
// tracks are left without keys.
#pragma once

#include "jserver/animation.h"
#include "jserver/database.h"

namespace JDataTest {

// A new animation of that name filed in the database through the world's own classes: keys on tracks 0 and 2
// (track 1 empty between them), and tracks 3 and 4 whose keys were removed again. Invalid when it cannot be
// filed.
J::Animation animationWithTrailingEmptyTracks(const J::Database& database, const char* name);

}  // namespace JDataTest
