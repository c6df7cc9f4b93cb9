// The spaces in which a transformation's parts are read and written.
#pragma once

class MSpace {
 public:
  enum Space { kInvalid = 0, kTransform = 1, kPreTransform = 2, kObject = 2, kPostTransform = 3, kWorld = 4 };
};
