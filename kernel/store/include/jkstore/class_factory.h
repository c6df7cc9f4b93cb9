// The process-wide registry of the classes the store can build from the OID written in front of an object:
// one well-known name record per registered class name, filed under the class name's well-known OID, and the
// class plug-in libraries ("jx*.so" along PATH) whose own registrations join it when they load.
#pragma once

#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"
#include "jsys/library.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

// What the factory knows of one class: its name, builder, optional blank image, a counter for callers and
// the well-known record that stands for the class.
class JKSTORE_API WNMInfo : public JtStreamable, public Countable {
 public:
  WNMInfo(const String& name, JtBuilderFn builder);
  // A search key: only the OID is set.
  explicit WNMInfo(const OID& oid);
  // Copies keep their own copy of the image.
  WNMInfo(const WNMInfo& other);
  WNMInfo& operator=(const WNMInfo& other);
  ~WNMInfo() override;

  // Keeps a heap copy of `size` bytes at `image` when both are non-zero.
  void objImage(const void* image, unsigned int size);
  // Creates the well-known record (an OIDInfo of this OID) and refers to it.
  void makeRef();

  const String& name() const { return name_; }
  const JtOIDRefBase& ref() const { return ref_; }
  JtBuilderFn builderFn() const { return builderFn_; }
  void* objImage() const { return objImage_; }
  unsigned int objImageSize() const { return objImageSize_; }
  const OID& oid() const { return oid_; }
  unsigned int& count() { return counter_; }

  bool operator==(const WNMInfo& other) const { return oid_ == other.oid_; }
  // True when this OID is the greater: the order of the factory's index, greatest first.
  bool operator<=(const WNMInfo& other) const { return oid_.compare(other.oid_) <= 0; }

 protected:
  void init();

 private:
  void copyFrom(const WNMInfo& other);
  void freeImage();

  OID oid_;
  JtOIDRefBase ref_;
  String name_;
  JtBuilderFn builderFn_;
  uint32_t counter_;
  void* objImage_;
  uint32_t objImageSize_;
};

// One class plug-in library loaded by the factory: the file name as found and its handle.
class JKSTORE_API JtExternalImport : public JtStreamable {
 public:
  JtExternalImport() : handle_(nullptr) {}
  JtExternalImport(const String& name, JIF_Library handle) : name_(name), handle_(handle) {}
  JtExternalImport(const JtExternalImport& other) = default;
  JtExternalImport& operator=(const JtExternalImport& other) = default;
  ~JtExternalImport() override;

  bool operator==(const JtExternalImport& other) const { return name_ == other.name_; }

  const String& name() const { return name_; }
  JIF_Library handle() const { return handle_; }

 private:
  String name_;
  JIF_Library handle_;
};

class JKSTORE_API ClassFactory {
 public:
  // Records sorted by OID, greatest first, no two of one OID; the factory owns them.
  typedef Utils::Vector<WNMInfo*> Index;

  // Created on first use and kept for the life of the process.
  static ClassFactory* theClassFactory();

  ClassFactory() = default;
  // A factory owns its records and its libraries: it is not copied.
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;
  // Unloads the plug-ins, then forgets the records.
  ~ClassFactory();

  // Files the class under its name's well-known OID unless a record of that OID exists (which then stays as
  // it is), and answers the filed record's well-known reference, valid for the life of the factory.
  const JtOIDRefBase& internWellKnownMeta(const String& name, JtBuilderFn builder, void* image,
                                          unsigned int imageSize);
  // The reference filed under the (already normalized) name, with its image and size written; the null
  // reference, outputs untouched, when the name is not registered.
  const JtOIDRefBase& findWellKnownMeta(const char* name, void** image, unsigned int* size) const;
  // True when the (already normalized) name is registered with a builder.
  bool hasBuilder(const char* name) const;
  // True with the image and its size when a record of the OID has an image; otherwise outputs untouched.
  bool findObjImage(const OID& oid, void** image, unsigned int* size) const;
  // A new blank object of the class; null when no record has the OID or the class has no builder.
  JtStreamable* build(const OID& oid) const;
  // The class name; empty when none.
  String nameOf(const OID& oid) const;
  const JtOIDRefBase& findRef(const OID& oid) const;
  // The record's counter; one shared dummy counter for an unregistered OID.
  unsigned int& countFor(const OID& oid);
  void clearCounts();
  const Index& index() const { return index_; }
  const Utils::Vector<JtExternalImport>& externals() const { return externals_; }

  // Loads every file matching "jx*.so" in the directories named by PATH (split at ':'; empty entries, which
  // would mean the current directory, are skipped) by the full name found; each load is reported by jsys.
  void importExternals();

 protected:
  void unloadExternals();

 private:
  // True with the record's position when found; otherwise false and the position where the OID belongs.
  bool locate(const OID& oid, uint32_t& position) const;
  WNMInfo* find(const OID& oid) const;
  void importDirectory(const String& directory);

  Index index_;
  Utils::Vector<JtExternalImport> externals_;
};

// Steps through the factory's records in index order.
class JKSTORE_API ClassFactoryIter {
 public:
  explicit ClassFactoryIter(const ClassFactory& factory) : factory_(&factory), position_(0) {}

  // The record at the position; null after the last.
  WNMInfo* operator*() const;
  ClassFactoryIter& operator++();
  void reset() { position_ = 0; }
  void init() { position_ = 0; }

 private:
  const ClassFactory* factory_;
  unsigned int position_;
};
