// Counted pointers to kernel counted objects: P<T> holds one count on its pointee; PS<T> also writes its
// pointee to a data stream as a streamable object and rebuilds it through the class factory; POS<T> adds
// comparisons of the pointees, so that it can key an ordered vector.
#pragma once

#include <typeinfo>

#include "jkstore/class_factory.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_info.h"
#include "jkstore/streamable.h"

template <class T>
class P {
 public:
  P() : pointee_(nullptr) {}
  P(const T* pointee) : pointee_(const_cast<T*>(pointee)) {
    if (pointee_) pointee_->incRef();
  }
  P(const P& other) : P(other.pointee_) {}
  ~P() { purge(); }
  // Counts the new pointee before releasing the old one, so that self-assignment is safe.
  P& operator=(const P& other) {
    T* taken = other.pointee_;
    if (taken) taken->incRef();
    purge();
    pointee_ = taken;
    return *this;
  }

  operator T*() const { return pointee_; }
  T* operator->() const { return pointee_; }
  T* operator*() const { return pointee_; }
  bool operator==(const P& other) const { return pointee_ == other.pointee_; }
  bool operator!=(const P& other) const { return pointee_ != other.pointee_; }

 protected:
  // Drops the count; the last count deletes the pointee. The pointer is null afterwards.
  void purge() {
    if (pointee_ && pointee_->decRef() == 0) delete pointee_;
    pointee_ = nullptr;
  }
  // Forgets the pointee without releasing it.
  void init() { pointee_ = nullptr; }
  void take(T* pointee) {
    pointee_ = pointee;
    pointee_->incRef();
  }

 private:
  T* pointee_;
};

template <class T>
class PS : public JtStreamable, public P<T> {
 public:
  JT_STREAMABLE_MEMBERS(PS)

  PS() {}
  PS(const T* pointee) : P<T>(pointee) {}
  PS(const PS& other) : JtStreamable(other), P<T>(other) {}
  PS& operator=(const PS& other) {
    P<T>::operator=(other);
    return *this;
  }
  ~PS() override = default;

  // The pointee as a streamable object: its meta OID, then its own pack. A null pointer cannot be written
  // and fails with the stream's corrupt code, writing nothing.
  unsigned int pack(DStream& stream) const override {
    const T* pointee = *this;
    if (!pointee) return DStream::kCorrupt;
    return stream.put(static_cast<const JtStreamable&>(*pointee));
  }
  // Builds the stored object through the class factory; the pointer takes it when it is a T, and stays null
  // (with success) when it is of another class.
  unsigned int unpack(DStream& stream) override {
    JtStreamable* built = nullptr;
    const unsigned int result = stream.get(built);
    T* typed = dynamic_cast<T*>(built);
    if (result == 0 && typed) {
      this->take(typed);
      return 0;
    }
    delete built;
    return result;
  }
  virtual void purge() { P<T>::purge(); }
};

template <class T>
typename PS<T>::RegMan PS<T>::reg_;

template <class T>
PS<T>::RegMan::RegMan() : StreamableRegistrar(PS::thisClassName(), PS::builderFn, nullptr, 0) {}

template <class T>
JtStreamable* PS<T>::builderFn() {
  return new PS;
}

// The comparisons are the pointees' own: == and <= of T, and < as "<= and not ==".
template <class T>
class POS : public PS<T> {
 public:
  JT_STREAMABLE_MEMBERS(POS)

  POS() {}
  POS(const T* pointee) : PS<T>(pointee) {}
  POS(const POS& other) : PS<T>(other) {}
  POS& operator=(const POS& other) {
    PS<T>::operator=(other);
    return *this;
  }
  ~POS() override = default;

  bool operator==(const POS& other) const { return pointee() == other.pointee(); }
  bool operator<=(const POS& other) const { return pointee() <= other.pointee(); }
  bool operator<(const POS& other) const { return *this <= other && !(*this == other); }

 private:
  const T& pointee() const { return *static_cast<T*>(*this); }
};

// A counted pointer is its table pointer and its pointee's address, and a null one holds nothing: vectors of
// them, as the key lists of index nodes, move them as bytes instead of counting each moved pointee up and down.
template <class T>
struct Utils::ElementRelocatesAsBytes<PS<T>> : std::true_type {};
template <class T>
struct Utils::ElementRelocatesAsBytes<POS<T>> : std::true_type {};

template <class T>
typename POS<T>::RegMan POS<T>::reg_;

template <class T>
POS<T>::RegMan::RegMan() : StreamableRegistrar(POS::thisClassName(), POS::builderFn, nullptr, 0) {}

template <class T>
JtStreamable* POS<T>::builderFn() {
  return new POS;
}
