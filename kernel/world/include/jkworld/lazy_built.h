// Run-time state of a geom that ray queries build on first use, whichever thread asks first, and that is
// dropped when what it was built from changes. It is never stored, and a copy of its owner builds its own.
#pragma once

#include <mutex>

template <class T>
class JtLazyBuilt {
 public:
  JtLazyBuilt() = default;
  JtLazyBuilt(const JtLazyBuilt&) {}
  JtLazyBuilt& operator=(const JtLazyBuilt&) {
    reset();
    return *this;
  }
  ~JtLazyBuilt() { reset(); }

  // The structure as built, or made by make() under the lock when it is not; make may give null, and then
  // the next call tries again. Read while queries run on other threads.
  template <class Make>
  const T* get(std::mutex& lock, Make make) const {
    const T* built = __atomic_load_n(&built_, __ATOMIC_ACQUIRE);
    if (built) return built;
    const std::lock_guard<std::mutex> building(lock);
    built = __atomic_load_n(&built_, __ATOMIC_ACQUIRE);
    if (built) return built;
    built = make();
    drop_ = [](const T* gone) { delete gone; };
    __atomic_store_n(&built_, built, __ATOMIC_RELEASE);
    return built;
  }
  // Only while no query runs.
  void reset() {
    if (built_) drop_(built_);
    built_ = nullptr;
  }

 private:
  mutable const T* built_ = nullptr;
  mutable void (*drop_)(const T*) = nullptr;
};
