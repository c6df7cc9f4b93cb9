// A driver resource that holds device memory which a device reset destroys. It registers itself in its
// device's pool while it lives; after a reset the pool releases it, and the resource rebuilds what it freed
// when it is next used.
#pragma once

namespace Draw {

class PoolManaged {
 public:
  virtual ~PoolManaged() = default;
  // Frees the device-side object.
  virtual void release() = 0;
};

}  // namespace Draw
