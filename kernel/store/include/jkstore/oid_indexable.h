// What a record needs from the object index of the volume that holds it: reading and writing stored
// elements, taking a record out of the index, and the access that the volume grants.
#pragma once

#include "jkstore/export.h"

class DStream;
class OIDInfo;

class JKSTORE_API OIDIndexable {
 public:
  virtual ~OIDIndexable();

  // Reads the element stored at `position` with a payload of `size` bytes into `stream`; 0 on success.
  virtual unsigned int read(unsigned int position, unsigned int size, DStream& stream) = 0;
  // Stores `stream` as the element that replaces the one at `oldPosition` (0 for none); returns the new
  // position, 0 on failure.
  virtual unsigned int write(DStream& stream, unsigned int oldPosition) = 0;
  // Notes that the index entry of `record` must be written again.
  virtual void markNodeModified(OIDInfo* record) = 0;
  // Takes `record` out of the index; false when it cannot.
  virtual bool remove(OIDInfo* record) = 0;
  // Frees the stored element at `position`.
  virtual void destroyElement(unsigned int position) = 0;
  // The volume's store access bits and whether it keeps changed objects it cannot write; false when the
  // index has no volume.
  virtual bool volumeAccess(unsigned int& storeAccess, bool& retainChangedObjects) const = 0;
};
