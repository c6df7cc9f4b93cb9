// Human-readable texts of kernel values for the command-line tools: each operator writes one value to a
// character stream and returns the stream. Numbers are decimal unless told otherwise; an identifier is shown
// by its OID text (Utils::UID::asText). The texts are for people and are never parsed back.
#pragma once

#include <ostream>

#include "jkkernelout/export.h"

class DStream;
class JavaClass;
class JCFInfo;
class JtClip;
class JtDateTime;
class JtGenericIndex;
class JtOIDRefBase;
template <class T>
class JtOIDRef;
class LongLong;
class OIDInfo;
class VolumeRootEntry;
class WNMInfo;

namespace Utils {
class String;

// Every character, embedded zero bytes included.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const String& text);
}  // namespace Utils

JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const LongLong& value);
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JtDateTime& time);
// The class name and its well-known OID, then " VTABLE" when the record holds a blank object image.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const WNMInfo& record);
// Any entry of a class description (pool constant, field, method, attribute): its asString().
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JCFInfo& entry);
// The class description: magic in hexadecimal, version, class line with its attributes, then the fields and
// the methods, one per line.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JavaClass& description);
// "name position:size".
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const VolumeRootEntry& entry);
// Every item from the start of the data, each followed by a blank; the read position is left at the end.
// OIDs show as the class name the class factory knows for them when it knows one; unknown tags give an
// "Unknown code: " line and the dump goes on with the next byte.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, DStream& stream);
// The OID of the record's class description.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const OIDInfo& record);
// "nullref" for a null reference, else the OID of the record.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JtOIDRefBase& reference);
// One line per entry in index order, "key OID"; nodes that are not in memory are loaded.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JtGenericIndex& index);
// The clip's name, create and modify times, type and size, one per line; the clip is loaded when it is not
// in memory. A clip that cannot be had shows as its reference.
JKKERNELOUT_API std::ostream& operator<<(std::ostream& out, const JtOIDRef<JtClip>& clip);
