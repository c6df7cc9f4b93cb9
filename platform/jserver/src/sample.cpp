#include "jserver/sample.h"

#include "jserver/clip.h"

namespace J {

Sample::Sample(const Clip& clip) : clipName_(clip.valid() ? clip.name() : Text()) {}

}  // namespace J
