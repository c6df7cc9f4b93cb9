// Bytes as XML text: the base64 alphabet and "=" padding, laid out as a line feed and then lines of 76
// characters, each ended by a line feed.
#pragma once

#include <string>

namespace XmlWrap {

// A line feed alone for no bytes.
std::string encodeBase64(const unsigned char* bytes, unsigned int count);

// Skips every character outside the alphabet and "=". False, logged, with no buffer and size 0, when the
// significant characters do not come in groups of four. Otherwise true with the decoded bytes in a buffer of
// `new unsigned char[]`, or no buffer for text without significant characters.
bool decodeBase64(const char* text, unsigned char*& bytes, unsigned int& size);

}  // namespace XmlWrap
