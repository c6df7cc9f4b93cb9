// An element of base64 text made from bytes read piece by piece, so that a long run of bytes (a clip's)
// never stands whole in memory beside its text.
#pragma once

#include <functional>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

namespace XmlWrap {

// Fills the buffer with the bytes from that offset on, at most `size` of them, and gives how many it filled.
using ReadBytes = std::function<unsigned int(unsigned int offset, unsigned char* buffer, unsigned int size)>;

// The element that XmlNode::addElement would make of the `count` bytes that `read` gives, read in pieces of
// whole lines; from a short read on, the bytes are zeros and no more are read. `filled` is the number of
// bytes read. Visible outside the library for its tests.
JSERVERHELPERS_API XmlNode addBytesElement(XmlNode& parent, const char* name, unsigned int count, const ReadBytes& read,
                        unsigned int& filled);

}  // namespace XmlWrap
