// An object that a renderer made and deletes at the latest when it dies: texture, shadow and vertex buffers,
// shaders and vertex arrays. The asset files itself in its warehouse when made and leaves it when deleted.
#pragma once

namespace Draw {

class Warehouse;

class Asset {
 public:
  // Appended to the warehouse's list when one is given.
  explicit Asset(Warehouse* warehouse);
  virtual ~Asset();
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // The references that callers still hold; the warehouse reports an asset that it deletes while held.
  virtual unsigned int references() const = 0;

 private:
  Warehouse* warehouse_;
};

}  // namespace Draw
