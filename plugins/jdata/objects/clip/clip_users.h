// Whether a clip may go: an image clip that a texture's level shows, or an audio clip that a sound or a simple
// sound plays, stays. The users are found through the builders of those classes, as the tree lists them.
#pragma once

#include <QtCore/QString>

namespace J {
class Clip;
}

namespace JEditor {

// The text that refuses the deletion, or an empty one when nothing uses the clip.
QString clipInUseText(const J::Clip& clip);

}  // namespace JEditor
