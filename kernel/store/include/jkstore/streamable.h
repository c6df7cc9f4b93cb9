// The base of every value the store can write to a data stream: it packs itself into a stream, unpacks
// itself from one and names the class description (meta object) of its kind. The base behaviour of every
// operation does nothing.
#pragma once

#include "jkstore/export.h"
#include "jutils/kernel_string.h"

class DStream;
class JtOIDRefBase;

class JKSTORE_API JtStreamable {
 public:
  JtStreamable() {}
  // Copying copies nothing.
  JtStreamable(const JtStreamable&) {}
  JtStreamable& operator=(const JtStreamable&) { return *this; }
  virtual ~JtStreamable();

  virtual unsigned int pack(DStream& stream) const;
  virtual unsigned int unpack(DStream& stream);
  // The registered meta reference of the class; null in the base.
  virtual const JtOIDRefBase& knownMeta() const;
  virtual const JtOIDRefBase& meta() const;
  virtual void modified(bool changed);
  virtual bool modified() const;
  // The persistent class name; "0" in the base.
  virtual String className() const;
  // Called once after the object has been brought into memory, and just before it is written.
  virtual void loaded();
  virtual void saving();
  virtual unsigned int loadSize() const;
  virtual bool storable() const;
};
