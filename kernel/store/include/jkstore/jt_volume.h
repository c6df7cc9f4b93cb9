// A volume as the store state mounts it: the volume file, its object index (roots "masterIndex" and
// "classNameIndex"), the access flags that order the search (1 read only; bit 4: new objects may be created
// here), the knowledge-base scope attached to it and an untyped pointer for the engine.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_ref.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/volume.h"
#include "jutils/kernel_string.h"

class JKSTORE_API JtVolume {
 public:
  static constexpr uint32_t kReadOnly = 1;
  static constexpr uint32_t kCreatable = 4;

  // A volume on the named file with that access and mode, a new index on it, flags 0. Nothing is opened.
  JtVolume(const String& name, unsigned int storeAccess, unsigned int storeMode);
  // A mounted volume owns its file and its index: it is not copied.
  JtVolume(const JtVolume&) = delete;
  JtVolume& operator=(const JtVolume&) = delete;
  // Releases the scope, then the index (which writes itself back), then closes the file.
  ~JtVolume();

  // Opens the index, which opens the volume and reads its roots; the open's result.
  unsigned int open();
  // Unless read only: flushes the index, then the volume when it has anything to save: a flush with nothing
  // changed writes and syncs nothing. 0, or the volume's failure when what it had to save did not reach the
  // file.
  unsigned int flush();

  Volume& vol() { return volume_; }
  const Volume& vol() const { return volume_; }
  OIDIndex* index() const { return index_; }
  const String& name() const { return volume_.name(); }
  bool readOnly() const { return accessFlags_ == kReadOnly; }
  bool creatable() const { return (accessFlags_ & kCreatable) != 0; }
  unsigned int accessFlags() const { return accessFlags_; }
  void accessFlags(unsigned int flags) { accessFlags_ = flags; }
  JtOIDRefBase scope() const { return scope_; }
  void scope(const JtOIDRefBase& scope) { scope_ = scope; }
  void* database() const { return database_; }
  void database(void* database) { database_ = database; }
  bool retainChangedObjects() const { return volume_.retainChangedObjects(); }
  void retainChangedObjects(bool on) { volume_.retainChangedObjects(on); }
  unsigned int internalFreeSpace() const { return volume_.internalFreeSpace(); }

 private:
  Volume volume_;
  P<OIDIndex> index_;
  uint32_t accessFlags_;
  JtOIDRefBase scope_;
  void* database_;
};
