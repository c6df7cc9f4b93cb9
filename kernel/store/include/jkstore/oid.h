// The identifier of every persistent object: a Utils::UID whose top four time bits are its space. Space 0
// holds the well-known identifiers hashed from class names, 13 the knowledge-base concepts and 15 the meta
// OIDs of class descriptions. OID2 and OID3 are the same bits under types of their own.
#pragma once

#include "jkstore/export.h"
#include "jkwheels/date_time.h"
#include "jutils/kernel_string.h"
#include "jutils/uid.h"

class DStream;

class JKSTORE_API OID : public Utils::UID {
 public:
  static constexpr unsigned int kMetaSpace = 15;

  // Leaves the words unset.
  OID() {}
  OID(const OID& other) = default;
  // Parses the text form; a null or empty text gives the null OID.
  OID(const char* text) : Utils::UID(text) {}
  OID(unsigned int machineNum, unsigned int timeBits, unsigned int tickBits)
      : Utils::UID(machineNum, timeBits, tickBits) {}
  OID& operator=(const OID& other) = default;

  int operator==(const OID& other) const { return Utils::UID::operator==(other); }
  int operator!=(const OID& other) const { return Utils::UID::operator!=(other); }

  unsigned int space() const { return timeBits_ >> 28; }
  bool isMetaOID() const { return space() == kMetaSpace; }
  // A copy whose time word carries `space` in its top four bits.
  OID reSpace(unsigned int space) const;
  // The creation time of a generated identifier as a Julian day; the tick counts 1/65536 seconds.
  JtDateTime asTime() const;

  static const OID& nullOID();
  // The identifier of a text in a space, from its MD5 digest.
  static OID hash(const char* text, unsigned int space);

  // Three unsigned values: machine number, time, tick.
  unsigned int pack(DStream& stream) const;
  // Reads the three values; when one fails the OID becomes null and its code is returned.
  unsigned int unpack(DStream& stream);
};

// The well-known (reserved) identifier of a class name: its hash in space 0.
JKSTORE_API OID genWellKnownOid(const String& name);

class JKSTORE_API OID2 {
 public:
  OID2() {}
  OID2(const OID& oid) : id_(oid) {}
  OID2(const OID2& other) = default;
  OID2& operator=(const OID& oid) {
    id_ = oid;
    return *this;
  }
  OID2& operator=(const OID2& other) = default;

  // The identifier as an OID: how a key is written to a stream and read back.
  const OID& oid() const { return id_; }
  operator const OID&() const { return id_; }
  operator OID&() { return id_; }

  int compare(const OID2& other) const { return id_.compare(other.id_); }
  int operator==(const OID2& other) const { return compare(other) == 0; }
  int operator<=(const OID2& other) const { return compare(other) >= 0; }
  bool operator<(const OID2& other) const { return compare(other) > 0; }

 private:
  OID id_;
};

class JKSTORE_API OID3 {
 public:
  OID3() {}
  OID3(const OID& oid) : id_(oid) {}
  OID3(const OID3& other) = default;
  OID3& operator=(const OID& oid) {
    id_ = oid;
    return *this;
  }
  OID3& operator=(const OID3& other) = default;

  // The identifier as an OID: how a key is written to a stream and read back.
  const OID& oid() const { return id_; }
  operator const OID&() const { return id_; }
  operator OID&() { return id_; }

  int compare(const OID3& other) const { return id_.compare(other.id_); }
  int operator==(const OID3& other) const { return compare(other) == 0; }
  int operator<=(const OID3& other) const { return compare(other) >= 0; }
  bool operator<(const OID3& other) const { return compare(other) > 0; }

 private:
  OID id_;
};
