/*
 * Tests validity before the major type, so an object that is no clip is refused without asking an
 * invalid handle for its type.
 */
#include "simple_sound/audio_clip_filter.h"

#include "jserver/clip.h"

namespace JEditor {

AudioClipFilter::AudioClipFilter() = default;
AudioClipFilter::~AudioClipFilter() = default;

bool AudioClipFilter::accept(const J::Object& object) {
  const J::Clip clip = J::Clip::cast(object);
  return clip.valid() && clip.majorType() == "audio";
}

}  // namespace JEditor
