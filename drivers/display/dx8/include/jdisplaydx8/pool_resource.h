// A driver resource kept on its device's pool from construction to destruction, so that a reset or a close
// can free its device memory.
#pragma once

#include "jdraw/pool_managed.h"
#include "jdisplaydx8/export.h"

namespace Draw {

class DX8DisplayDevice;

class JDISPLAYDX8_API DX8PoolResource : public PoolManaged {
 public:
  explicit DX8PoolResource(DX8DisplayDevice* device);
  ~DX8PoolResource() override;
  DX8PoolResource(const DX8PoolResource&) = delete;
  DX8PoolResource& operator=(const DX8PoolResource&) = delete;

  DX8DisplayDevice* device() const { return device_; }

 private:
  DX8DisplayDevice* device_;
};

}  // namespace Draw
