/*
 * Keeps screen sizes in the order they were added, duplicates included.
 */
#include "jview/screen_manager_impl.h"

#include <algorithm>

namespace JServerHelpers {

Com::Result ScreenManagerImpl::addSize(const Maths::Vec2<float>& size) {
  sizes_.push_back(size);
  return Com::kOk;
}

// Takes out one exactly equal size at most; a size that is not listed still gives kOk.
Com::Result ScreenManagerImpl::removeSize(const Maths::Vec2<float>& size) {
  const auto equal = [&](const Maths::Vec2<float>& kept) { return kept.x == size.x && kept.y == size.y; };
  const auto first = std::find_if(sizes_.begin(), sizes_.end(), equal);
  if (first != sizes_.end()) sizes_.erase(first);
  return Com::kOk;
}

}  // namespace JServerHelpers
