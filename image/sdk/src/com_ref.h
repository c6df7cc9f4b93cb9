// One reference to a component interface, released when the holder goes.
#pragma once

namespace Image {

template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  // Takes a reference of its own.
  explicit ComRef(Interface* object) : object_(object) {
    if (object_) object_->addRef();
  }
  ~ComRef() { reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  // Keeps a reference the caller already holds.
  static ComRef adopt(Interface* object) {
    ComRef ref;
    ref.object_ = object;
    return ref;
  }
  ComRef(ComRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }

  void reset() {
    if (object_) object_->release();
    object_ = nullptr;
  }
  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

}  // namespace Image
