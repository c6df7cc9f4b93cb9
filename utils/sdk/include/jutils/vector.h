// Growable arrays. One untyped implementation, VectorBase, serves every element type: it reaches the
// elements only through a per-type table of element operations (TemplOps). The typed template Vector is
// compiled into each user and supplies that table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "jutils/export.h"

namespace Utils {

// The element operations of one element type, and where a vector object keeps its capacity and storage.
struct TemplOps {
  uint32_t elementSize;
  void* (*allocate)(uint32_t count);                // storage holding count default-constructed elements
  void (*free)(void* storage);                      // destroys every element and frees; null allowed
  void (*assign)(void* destination, const void* source);
  int (*equal)(const void* a, const void* b);       // non-zero when equal
  void (*reset)(void* element);                     // the default value, releasing what the element held
  uint32_t capacityOffset;                          // of the capacity word inside the vector object
  uint32_t storageOffset;                           // of the storage pointer inside the vector object
  uint32_t movesAsBytes;                            // non-zero: a byte copy of an element is its assignment
  uint32_t relocatesAsBytes;                        // non-zero: a byte copy moves an element, see below
  void (*blank)(void* element);                     // a default element over one whose bytes moved away
};

// The untyped vector: the element count. The capacity and the storage pointer live in the derived object
// at the offsets of the table. Slots between the count and the capacity always hold default elements.
class JUTILS_API VectorBase {
 public:
  uint32_t count() const { return count_; }

  uint32_t add(const TemplOps* ops, const void* element);
  void add(const TemplOps* ops, const void* array, uint32_t n);
  void insert(const TemplOps* ops, const void* element, uint32_t index);
  void insert(const TemplOps* ops, const void* array, uint32_t n, uint32_t index);

  bool locate(const TemplOps* ops, const void* element, uint32_t& index) const;
  bool locateLast(const TemplOps* ops, const void* element, uint32_t& index) const;
  int compare(const TemplOps* ops, const void* array, uint32_t n) const;

  bool removeAt(const TemplOps* ops, uint32_t index);
  bool removeAtOrdered(const TemplOps* ops, uint32_t index);
  bool removeAt(const TemplOps* ops, uint32_t first, uint32_t last);
  bool remove(const TemplOps* ops, const void* array, uint32_t n);

  void sizeTo(const TemplOps* ops, uint32_t n);
  void sizeToExact(const TemplOps* ops, uint32_t n);
  void resizeFor(const TemplOps* ops, uint32_t n);
  void purge(const TemplOps* ops);
  void clear(const TemplOps* ops);
  void vectorCopyOp(const TemplOps* ops, const void* array, uint32_t n);

 protected:
  VectorBase() : count_(0) {}
  ~VectorBase() = default;

  uint32_t count_;

 private:
  uint32_t& capacityWord(const TemplOps* ops) const;
  void*& storageWord(const TemplOps* ops) const;
  char* slot(const TemplOps* ops, uint32_t index) const;
  void shiftDown(const TemplOps* ops, uint32_t to, uint32_t from);
};

// How a vector's element type is compared and reset. Specialise it for a type without operator== or whose
// default value is not T().
template <class T>
struct ElementOps {
  static bool equal(const T& a, const T& b) { return a == b; }
  static void reset(T& element) { element = T(); }
};

// Whether a vector shifts and copies its elements as bytes (memmove), in place of one assignment each: for
// types whose byte copy is their assignment.
template <class T>
struct ElementMovesAsBytes : std::is_trivially_copyable<T> {};

// Whether a vector moves its elements from slot to slot as bytes (memmove), leaving a default element made
// afresh in each slot moved out of, in place of one assignment each: for handles whose byte copy carries
// what they hold to the new slot and whose default value holds nothing.
template <class T>
struct ElementRelocatesAsBytes : ElementMovesAsBytes<T> {};

// A growable array of T. Elements are copied with T's assignment; storage comes from new[] and delete[].
template <class T>
class Vector : public VectorBase {
 public:
  Vector() : capacity_(0), storage_(nullptr) {}
  Vector(const Vector& other) : Vector() { vectorCopyOp(other.data(), other.count()); }
  Vector& operator=(const Vector& other) {
    vectorCopyOp(other.data(), other.count());
    return *this;
  }
  ~Vector() { purge(); }

  uint32_t capacity() const { return capacity_; }
  T* data() { return static_cast<T*>(storage_); }
  const T* data() const { return static_cast<const T*>(storage_); }
  T& operator[](uint32_t index) { return data()[index]; }
  const T& operator[](uint32_t index) const { return data()[index]; }

  uint32_t add(const T& element) { return VectorBase::add(&ops, &element); }
  void add(const T* array, uint32_t n) { VectorBase::add(&ops, array, n); }
  void insert(const T& element, uint32_t index) { VectorBase::insert(&ops, &element, index); }
  void insert(const T* array, uint32_t n, uint32_t index) { VectorBase::insert(&ops, array, n, index); }

  bool locate(const T& element, uint32_t& index) const { return VectorBase::locate(&ops, &element, index); }
  bool locateLast(const T& element, uint32_t& index) const {
    return VectorBase::locateLast(&ops, &element, index);
  }
  int compare(const T* array, uint32_t n) const { return VectorBase::compare(&ops, array, n); }
  int compare(const Vector& other) const { return compare(other.data(), other.count()); }

  bool removeAt(uint32_t index) { return VectorBase::removeAt(&ops, index); }
  bool removeAtOrdered(uint32_t index) { return VectorBase::removeAtOrdered(&ops, index); }
  bool removeAt(uint32_t first, uint32_t last) { return VectorBase::removeAt(&ops, first, last); }
  bool remove(const T* array, uint32_t n) { return VectorBase::remove(&ops, array, n); }
  bool remove(const Vector& other) { return remove(other.data(), other.count()); }

  void sizeTo(uint32_t n) { VectorBase::sizeTo(&ops, n); }
  void sizeToExact(uint32_t n) { VectorBase::sizeToExact(&ops, n); }
  void resizeFor(uint32_t n) { VectorBase::resizeFor(&ops, n); }
  void purge() { VectorBase::purge(&ops); }
  void clear() { VectorBase::clear(&ops); }
  void vectorCopyOp(const T* array, uint32_t n) { VectorBase::vectorCopyOp(&ops, array, n); }

  static const TemplOps ops;

 private:
  // Value-initialised, so that the spare slots of a plain element type hold its default value, as a blank does.
  static void* allocateElements(uint32_t count) { return count ? new T[count]() : nullptr; }
  static void freeElements(void* storage) { delete[] static_cast<T*>(storage); }
  static void assignElement(void* destination, const void* source) {
    *static_cast<T*>(destination) = *static_cast<const T*>(source);
  }
  static int equalElements(const void* a, const void* b) {
    return ElementOps<T>::equal(*static_cast<const T*>(a), *static_cast<const T*>(b)) ? 1 : 0;
  }
  static void resetElement(void* element) { ElementOps<T>::reset(*static_cast<T*>(element)); }
  static void blankElement(void* element) { new (element) T(); }

  uint32_t capacity_;
  void* storage_;
};

// The vector's own members follow the count of its base; the compiler lays out such a class like a plain
// structure, which is all the offsets below rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class T>
const TemplOps Vector<T>::ops = {
    static_cast<uint32_t>(sizeof(T)),
    &Vector<T>::allocateElements,
    &Vector<T>::freeElements,
    &Vector<T>::assignElement,
    &Vector<T>::equalElements,
    &Vector<T>::resetElement,
    static_cast<uint32_t>(offsetof(Vector<T>, capacity_)),
    static_cast<uint32_t>(offsetof(Vector<T>, storage_)),
    ElementMovesAsBytes<T>::value ? 1u : 0u,
    ElementRelocatesAsBytes<T>::value ? 1u : 0u,
    &Vector<T>::blankElement,
};
#pragma GCC diagnostic pop

}  // namespace Utils
