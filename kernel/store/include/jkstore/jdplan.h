// A class description compiled once into the steps that the generic packing takes for every object of the
// class: where each field lies in memory, how it is written to or read from the stream, where a virtual
// table or a blank storable base goes and where a pointer's count comes from. Packing and unpacking an object
// by its plan give the same stream, the same object and the same pointed-to objects as the field-descriptor
// parser's walk, without walking the description again. A plan is kept by its class description until any
// description, field or class-name index changes, or the description goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jkstore/export.h"
#include "jkstore/jdparser.h"
#include "jutils/kernel_string.h"

class DStream;
class FieldInfo;
class OIDIndexable;
class JtMetaObject;

class JKSTORE_API JDPlan {
 public:
  // One thing the walk does at a place in the object. Offsets are from the start of the walked object.
  struct Step {
    enum Kind : uint8_t {
      kValue,        // `count` values of base type `code`, `size` bytes each
      kZero,         // a transient field of `size` bytes, zeroed when unpacking
      kReference,    // an object reference; `transient` ones are not written and read back invalid
      kPointer,      // `count` pointers described by pointers()[index]
      kImage,        // the default image of meta() copied over the object at the offset, when unpacking
      kBlank,        // the storable base at the offset blanked, when unpacking
      kLayoutCheck,  // when unpacking, the embedded class meta() must have been stored with this program's layout
      kMark,         // the stream position of a field that counts a pointer's elements, kept in marks[index]
      kYield,        // the walk's yield callback
    };
    Kind kind;
    char code;
    bool transient;
    uint32_t offset;
    uint32_t count;
    uint32_t size;
    uint32_t index;
    // The walker depth of a kImage step.
    uint32_t depth;
    JtMetaObject* meta;
  };

  // Where a pointer's element count comes from: written in the descriptor, or a field walked before.
  struct Count {
    bool fromField;
    uint32_t fixed;
    // The field: its name, code, offset in memory and mark.
    String name;
    char code;
    uint32_t offset;
    uint32_t mark;
  };

  struct Pointer {
    String element;
    // The base-type code of the elements, or 'L' for elements of targets()[target].
    char code;
    uint32_t target;
    bool array;
    Count count;
    FieldInfo* field;
  };

  // The walk of one pointed-to element of a class: its steps, its size, whether it is storable.
  struct Target {
    String element;
    FieldInfo* field;
    std::vector<Step> steps;
    uint32_t size;
    bool storable;
  };

  // The plan of the class, made now when the class was walked whole without failure since the last change of
  // the descriptions; null when the class is left to the parser.
  static std::shared_ptr<const JDPlan> of(JtMetaObject* meta);
  // The parser walked an object of the class whole without failure: the next use may make its plan.
  static void walkedWell(JtMetaObject* meta);
  // Compiles the class's plan now; null when the parser alone can walk it (function pointers, counts of inline
  // arrays or references taken from fields, polymorphic pointers, classes that cannot be found).
  static std::shared_ptr<const JDPlan> compile(JtMetaObject* meta);
  // Some description, field, class-name index or layout decision changed: every plan is made again.
  static void descriptionsChanged();
  // The plans a class description keeps; freed with it.
  static void forget(JtMetaObject* meta);

  // Writes the object at `object` and the objects it points to, as packDescribed does.
  unsigned int pack(const void* object, DStream& stream) const;
  // Reads an object into the blank block of `size` bytes and makes the objects it points to, as
  // unpackDescribed's walk does; `pointed` receives the bytes those take.
  unsigned int unpack(void* block, unsigned int size, DStream& stream, JDYieldCallback yield,
                      unsigned int& pointed) const;
  // The bytes the walk covers: the object's size in memory.
  uint32_t size() const { return size_; }
  bool current() const;

  // Building, by the parser's compile walk.
  explicit JDPlan(JtMetaObject* meta);
  std::vector<Step>& steps() { return *building_; }
  std::vector<Pointer>& pointers() { return pointers_; }
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const std::vector<Target>& targets() const { return targets_; }
  const std::vector<Step>& rootSteps() const { return steps_; }
  uint32_t newMark() { return marks_++; }
  uint32_t marks() const { return marks_; }
  // The class whose parents or fields were looked up by name in the index it was in then.
  void lookedUpIn(JtMetaObject* meta);
  // The count the next pointer takes, read from a field; refused for inline arrays and references.
  void pendingCount(const Count& count) { pending_ = count; hasPending_ = true; }
  bool takeCount(Count& count);
  void refuse() { refused_ = true; }
  bool refused() const { return refused_; }
  // The target index of pointers to `element` through `field`, compiled after the object's walk.
  uint32_t targetOf(const String& element, FieldInfo* field);

 private:
  struct Run;
  struct Lookup {
    JtMetaObject* meta;
    OIDIndexable* index;
  };

  bool compileTargets();

  JtMetaObject* meta_;
  uint64_t generation_;
  std::vector<Step> steps_;
  std::vector<Step>* building_;
  std::vector<Pointer> pointers_;
  std::vector<Target> targets_;
  std::vector<Lookup> lookups_;
  uint32_t marks_;
  uint32_t size_;
  Count pending_;
  bool hasPending_;
  bool refused_;
};
