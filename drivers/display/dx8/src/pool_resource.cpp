/*
 * Keeps a resource listed in its device's pool throughout its life; the device must outlive it.
 */
#include "jdisplaydx8/pool_resource.h"

#include "jdisplaydx8/display_device.h"

namespace Draw {

DX8PoolResource::DX8PoolResource(DX8DisplayDevice* device) : device_(device) { device_->addToPool(this); }

DX8PoolResource::~DX8PoolResource() { device_->removeFromPool(this); }

}  // namespace Draw
