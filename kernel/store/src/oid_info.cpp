#include "jkstore/oid_info.h"

#include "jkstore/dstream.h"
#include "jkstore/storable.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const unsigned int kFileReadError = 0x80040002u;
const unsigned int kPersistentFlags = 0x00FF0000u;

}  // namespace

JT_DEFINE_STREAMABLE(OIDInfo)

OIDInfo::OIDInfo() : oid_(OID::nullOID()), metaOID_(OID::nullOID()) { init(); }

OIDInfo::OIDInfo(const OID& oid) : oid_(oid), metaOID_(OID::nullOID()) { init(); }

OIDInfo::OIDInfo(JtStorableBase* object) : metaOID_(OID::nullOID()) {
  init();
  oid_.generate();
  object_ = object;
}

OIDInfo::OIDInfo(const OID& oid, const JtOIDRefBase& meta, unsigned int pPos, unsigned int pSize)
    : oid_(oid), metaOID_(meta.oid()), metaRef_(meta) {
  init();
  pPos_ = pPos;
  pSize_ = pSize;
}

OIDInfo::OIDInfo(const OIDInfo& other)
    : JtStreamable(other),
      Countable(other),
      DListRec(),
      flags_(other.flags_),
      oid_(other.oid_),
      metaOID_(other.metaOID_),
      metaRef_(other.metaRef_),
      pPos_(other.pPos_),
      pSize_(other.pSize_),
      object_(other.object_),
      mIndex_(other.mIndex_) {}

OIDInfo& OIDInfo::operator=(const OIDInfo& other) {
  Countable::operator=(other);
  flags_ = other.flags_;
  oid_ = other.oid_;
  metaOID_ = other.metaOID_;
  metaRef_ = other.metaRef_;
  pPos_ = other.pPos_;
  pSize_ = other.pSize_;
  object_ = other.object_;
  mIndex_ = other.mIndex_;
  return *this;
}

OIDInfo::~OIDInfo() {
  object_ = nullptr;
  metaRef_.invalidate();
}

void OIDInfo::init() {
  Countable::init();
  DListRec::init();
  flags_ = 0;
  pPos_ = 0;
  pSize_ = 0;
  object_ = nullptr;
  mIndex_ = nullptr;
}

void OIDInfo::changed(bool value) {
  flags_ &= 0x00FFFFFFu;
  if (value) {
    flags_ |= kChanged;
    incModifyCount();
  } else {
    flags_ &= ~kChanged;
  }
}

const JtOIDRefBase& OIDInfo::metaRef() {
  if (!metaRef_.valid() && object_) {
    const JtOIDRefBase& known = object_->knownMeta();
    if (known.valid()) metaRef(known);
  }
  return metaRef_;
}

void OIDInfo::metaRef(const JtOIDRefBase& meta) {
  metaRef_ = meta;
  metaOID_ = meta.oid();
}

const Utils::UID& OIDInfo::metaOID() {
  if (!metaOID_.valid()) metaRef();
  return metaOID_;
}

unsigned int OIDInfo::demand(JtProtectorBase& pin) {
  if (object_) {
    pin = JtProtectorBase(object_);
    return 0;
  }
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "object %s has no persistent data.",
                       static_cast<const char*>(oid_.asText()));
  return kFileReadError;
}

void OIDInfo::drop() {
  if (!object_) return;
  JtProtectorBase pin(object_);
  kill();
}

bool OIDInfo::unintern(bool, bool) { return !isInterned(); }

String OIDInfo::nameString() const { return String("instance"); }

unsigned int OIDInfo::pack(DStream& stream) const {
  OID meta;
  static_cast<Utils::UID&>(meta) = metaOID_;
  unsigned int result = stream.put(oid_);
  if (result == 0) result = stream.put(meta);
  if (result == 0) result = stream.put(static_cast<unsigned char>((flags_ >> 16) & 0xFFu));
  if (result == 0) result = stream.put(static_cast<unsigned int>(pPos_));
  if (result == 0) result = stream.put(static_cast<unsigned int>(pSize_));
  if (result == 0) result = stream.put(static_cast<unsigned short>(modifyCount()));
  return result;
}

unsigned int OIDInfo::unpack(DStream& stream) {
  init();
  OID meta;
  unsigned char flagByte = 0;
  unsigned int position = 0;
  unsigned int size = 0;
  unsigned short count = 0;
  unsigned int result = stream.get(oid_);
  if (result == 0) result = stream.get(meta);
  if (result == 0) metaOID_ = static_cast<const Utils::UID&>(meta);
  if (result == 0) result = stream.get(flagByte);
  if (result == 0) flags_ = (static_cast<unsigned int>(flagByte) << 16) & kPersistentFlags;
  if (result == 0) result = stream.get(position);
  if (result == 0) pPos_ = position;
  if (result == 0) result = stream.get(size);
  if (result == 0) pSize_ = size;
  if (result == 0) result = stream.get(count);
  if (result != 0) return result;
  flags_ |= count;
  mIndex_ = stream.mIndex();
  return 0;
}
