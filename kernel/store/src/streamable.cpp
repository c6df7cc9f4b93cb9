/*
 * Gives JtStreamable its neutral defaults: pack and unpack return 0 without touching the stream,
 * knownMeta yields the null reference, which meta passes on, the modified flag is not kept, and
 * storable answers false.
 */
#include "jkstore/streamable.h"

#include "jkstore/oid_ref.h"

JtStreamable::~JtStreamable() {}

unsigned int JtStreamable::pack(DStream&) const { return 0; }

unsigned int JtStreamable::unpack(DStream&) { return 0; }

const JtOIDRefBase& JtStreamable::knownMeta() const { return JtOIDRefBase::nullRef(); }

const JtOIDRefBase& JtStreamable::meta() const { return knownMeta(); }

void JtStreamable::modified(bool) {}

bool JtStreamable::modified() const { return false; }

String JtStreamable::className() const { return String("0"); }

void JtStreamable::loaded() {}

void JtStreamable::saving() {}

unsigned int JtStreamable::loadSize() const { return 0; }

bool JtStreamable::storable() const { return false; }
