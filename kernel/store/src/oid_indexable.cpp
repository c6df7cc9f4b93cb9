/*
 * Gives an object index its plain behaviour: it refuses to intern, finds no records, and passes
 * reads on to its volume if it has one.
 */
#include "jkstore/oid_indexable.h"

#include "jkstore/dstream.h"
#include "jkstore/volume.h"

namespace {

const unsigned int kGenericFailure = 0x80000000u;

}  // namespace

OIDIndexable::~OIDIndexable() {}

bool OIDIndexable::intern(const JtOIDRefBase&, const JtOIDRefBase&) { return false; }

OIDInfo* OIDIndexable::findNode(const OID&) { return nullptr; }

bool OIDIndexable::canWrite() const { return vol_ && !vol_->readOnly(); }

unsigned int OIDIndexable::read(DStream& stream, unsigned int position, unsigned int size) {
  if (!vol_) return kGenericFailure;
  unsigned int result = vol_->getElement(stream, position, size);
  // Set whatever the read returned; records unpacked from the stream take their index from here.
  stream.mIndex(this);
  return result;
}
