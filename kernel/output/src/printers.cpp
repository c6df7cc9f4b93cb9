// Texts of kernel values for the command-line tools.
#include "jkkernelout/printers.h"

#include <cstdint>

#include "jkfs/clip.h"
#include "jkstore/class_factory.h"
#include "jkstore/dstream.h"
#include "jkstore/generic_index.h"
#include "jkstore/java_class.h"
#include "jkstore/jcf_info.h"
#include "jkstore/oid.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/volume_root_entry.h"
#include "jkwheels/date_time.h"
#include "jkwheels/long_long.h"
#include "jutils/kernel_string.h"

namespace {

// One-byte tags that precede an item. Items under 'i' and 'I' hold the same 32 bits but print
// differently: 0xFFFFFFFF is 4294967295 as 'i' and -1 as 'I'.
const char kTagOID = '@';
const char kTagUnsigned = 'i';
const char kTagSigned = 'I';
const char kTagArray = '[';

// The class name the factory knows for the OID that follows, else the OID text.
void dumpOID(std::ostream& out, DStream& stream) {
  OID oid;
  oid.unpack(stream);
  const String name = ClassFactory::theClassFactory()->nameOf(oid);
  out << (name.size() > 0 ? name : oid.asText());
}

// The length, the element tag and the bytes, as far as the data holds them.
void dumpArray(std::ostream& out, DStream& stream) {
  const uint32_t length = stream.getInt();
  // The element tag is not printed but has to be read past, so that the position stands on the
  // first byte.
  stream.getChar();
  const unsigned int left = stream.eof() ? 0 : stream.size() - stream.pos();
  // The stated length may exceed the data, so it is cut to what is left: length 10 with two bytes
  // left shows two.
  const unsigned int shown = length < left ? length : left;
  out.write(stream.data() + stream.pos(), shown);
  // The bytes came straight from the buffer, which does not move the position; without this step
  // they would be read again as tags.
  stream.pos(stream.pos() + shown);
}

void dumpItem(std::ostream& out, DStream& stream) {
  const char tag = stream.getChar();
  switch (tag) {
    case kTagOID:
      dumpOID(out, stream);
      break;
    case kTagUnsigned:
      out << stream.getInt();
      break;
    case kTagSigned:
      out << static_cast<int32_t>(stream.getInt());
      break;
    case kTagArray:
      dumpArray(out, stream);
      break;
    default:
      // The length of the data after an unknown tag cannot be told, so nothing is skipped and the
      // next byte is read as a tag. The inner cast keeps byte 200 at 200 where char is signed.
      out << "Unknown code: " << static_cast<unsigned int>(static_cast<unsigned char>(tag)) << '\n';
      break;
  }
  out << ' ';
}

void dumpAttributes(std::ostream& out, const JavaClass& description) {
  if (description.attributesCount() == 0) return;
  out << " [";
  for (unsigned int i = 0; i < description.attributesCount(); ++i) {
    if (i > 0) out << ',';
    out << *description.attribute(i);
  }
  out << ']';
}

}  // namespace

namespace Utils {

// Writes by size, so a zero byte inside the text does not end the output.
std::ostream& operator<<(std::ostream& out, const String& text) {
  return out.write(text, text.size());
}

}  // namespace Utils

std::ostream& operator<<(std::ostream& out, const LongLong& value) { return out << value.asString(); }

std::ostream& operator<<(std::ostream& out, const JtDateTime& time) { return out << time.asString(); }

std::ostream& operator<<(std::ostream& out, const WNMInfo& record) {
  out << record.name() << ' ' << record.oid().asText();
  // A record with just a builder has no image and ends after its OID.
  if (record.objImage()) out << " VTABLE";
  return out;
}

std::ostream& operator<<(std::ostream& out, const JCFInfo& entry) { return out << entry.asString(); }

std::ostream& operator<<(std::ostream& out, const JavaClass& description) {
  // The magic number is hexadecimal; going back to decimal keeps the counts below, and what the
  // caller prints next, out of hexadecimal.
  out << std::hex << description.magic() << std::dec << '\n';
  out << "Version " << description.majorVersion() << '.' << description.minorVersion() << '\n';
  out << "class " << description.name() << " extends " << description.superClassName();
  dumpAttributes(out, description);
  out << '\n';
  out << description.fieldsCount() << " fields.\n";
  for (unsigned int i = 0; i < description.fieldsCount(); ++i) out << "Field: " << *description.field(i) << '\n';
  out << description.methodsCount() << " methods.\n";
  for (unsigned int i = 0; i < description.methodsCount(); ++i) out << "Method: " << *description.method(i) << '\n';
  return out;
}

std::ostream& operator<<(std::ostream& out, const VolumeRootEntry& entry) {
  return out << entry.key() << ' ' << entry.pos() << ':' << entry.size();
}

std::ostream& operator<<(std::ostream& out, DStream& stream) {
  // Rewinding makes the dump cover the whole stream wherever the position stood. Reading moves the
  // position to the end, so the stream is not const here.
  stream.pos(0);
  while (!stream.eof()) dumpItem(out, stream);
  return out;
}

std::ostream& operator<<(std::ostream& out, const OIDInfo& record) {
  // Asking for the meta reference may only fill it in from the resident object's own class.
  return out << const_cast<OIDInfo&>(record).metaRef().oid().asText();
}

std::ostream& operator<<(std::ostream& out, const JtOIDRefBase& reference) {
  if (!reference.valid()) return out << "nullref";
  return out << reference.oid().asText();
}

std::ostream& operator<<(std::ostream& out, const JtGenericIndex& index) {
  // The walk pins the index and loads its nodes; the entries stay as they are.
  JtGenericIndex& walked = const_cast<JtGenericIndex&>(index);
  for (JtGenericIndex::Cursor cursor(walked, true); cursor.valid(); cursor.step(1)) {
    out << cursor.key()->asString() << ' ' << cursor.value().asText() << '\n';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const JtOIDRef<JtClip>& clip) {
  JtProtector<JtClip> pin(clip.demand());
  // Without a clip to read, the reference prints as its OID or as nullref. The cast picks the
  // printer for JtOIDRefBase; without it this function would call itself without end.
  if (!pin.valid()) return out << static_cast<const JtOIDRefBase&>(clip);
  out << "name: " << pin->name() << '\n';
  out << "create time: " << pin->createTime() << '\n';
  out << "modifiy time: " << pin->modifyTime() << '\n';
  out << "type " << pin->type() << '\n';
  return out << "size: " << pin->size() << " in " << pin->packetCount() << " packets\n";
}
