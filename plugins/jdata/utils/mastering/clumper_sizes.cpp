/*
 * Starts from the size the object reports and adds the clip's own data: for memory only with audio
 * clips, for disk with any clip.
 */
#include "mastering/clumper_sizes.h"

#include "jserver/clip.h"

namespace JEditor {

uint64_t clumperMemorySize(const J::Object& object) {
  uint64_t size = object.memorySize();
  const J::Clip clip = J::Clip::cast(object);
  if (clip.valid() && clip.majorType() == "audio") size += clip.size();
  return size;
}

uint64_t clumperDiskSize(const J::Object& object) {
  uint64_t size = object.diskSize();
  const J::Clip clip = J::Clip::cast(object);
  if (clip.valid()) size += clip.size();
  return size;
}

}  // namespace JEditor
