// The free space of a square image that glyph boxes are packed into: a list of rectangles, each box put in
// the free rectangle that fits it most tightly, and the space left beside and below it split into two new
// rectangles, each merged into a free rectangle it continues when there is one.
#pragma once

#include <cstdint>
#include <vector>

namespace JServerHelpers {

class FreeRectangles {
 public:
  // x1 and y1 are exclusive.
  struct Rect {
    int32_t x0, y0, x1, y1;
    bool operator==(const Rect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  };
  struct Corner {
    int32_t x, y;
  };

  // All of the image free.
  explicit FreeRectangles(int32_t side) : free_{{0, 0, side, side}} {}

  // Places a box of w by h: true with its corner, or false, changing nothing, when no free rectangle holds it.
  bool place(int32_t w, int32_t h, Corner& corner) {
    const int chosen = tightest(w, h);
    if (chosen < 0) return false;
    const Rect r = free_[chosen];
    free_.erase(free_.begin() + chosen);
    corner = {r.x0, r.y0};
    if (r.x1 - r.x0 - w < r.y1 - r.y0 - h) {
      add({r.x0 + w, r.y0, r.x1, r.y0 + h});
      add({r.x0, r.y0 + h, r.x1, r.y1});
    } else {
      add({r.x0 + w, r.y0, r.x1, r.y1});
      add({r.x0, r.y0 + h, r.x0 + w, r.y1});
    }
    return true;
  }

  const std::vector<Rect>& rectangles() const { return free_; }

 private:
  // The free rectangle of the smallest height, then width, that holds the box (the first of equals); -1.
  int tightest(int32_t w, int32_t h) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(free_.size()); ++i) {
      const Rect& r = free_[i];
      const int32_t width = r.x1 - r.x0;
      const int32_t height = r.y1 - r.y0;
      if (width < w || height < h) continue;
      if (best >= 0) {
        const Rect& b = free_[best];
        const int32_t bestHeight = b.y1 - b.y0;
        if (height > bestHeight || (height == bestHeight && width >= b.x1 - b.x0)) continue;
      }
      best = i;
    }
    return best;
  }

  static bool continues(const Rect& r, const Rect& n) {
    const bool sideBySide = r.y0 == n.y0 && r.y1 == n.y1 && (r.x1 == n.x0 || n.x1 == r.x0);
    const bool stacked = r.x0 == n.x0 && r.x1 == n.x1 && (r.y1 == n.y0 || n.y1 == r.y0);
    return sideBySide || stacked;
  }

  void add(const Rect& n) {
    if (n.x1 <= n.x0 || n.y1 <= n.y0) return;
    for (Rect& r : free_) {
      if (!continues(r, n)) continue;
      r = {r.x0 < n.x0 ? r.x0 : n.x0, r.y0 < n.y0 ? r.y0 : n.y0, r.x1 > n.x1 ? r.x1 : n.x1, r.y1 > n.y1 ? r.y1 : n.y1};
      return;
    }
    free_.push_back(n);
  }

  std::vector<Rect> free_;
};

}  // namespace JServerHelpers
