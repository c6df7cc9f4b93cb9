// Bytes as XML text: the base64 alphabet and "=" padding, laid out as a line feed and then lines of 76
// characters, each ended by a line feed.
#pragma once

#include <stddef.h>

namespace XmlWrap {

// The length of the text of that many bytes, its closing nul not counted.
size_t base64Length(unsigned int count);

// The bytes of one line of text.
constexpr unsigned int kBase64LineBytes = 57;

// Writes the text and a closing nul into `out`, which holds base64Length(count) + 1 characters; a line feed
// alone for no bytes.
void encodeBase64(const unsigned char* bytes, unsigned int count, char* out);
// The lines of the bytes without the text's first line feed and closing nul, and the end of what was
// written: the text of many bytes is the first line feed and then the lines of each of its pieces, every
// piece but the last a whole number of lines long.
char* encodeBase64Lines(const unsigned char* bytes, unsigned int count, char* out);

// Skips every character outside the alphabet and "=". False, logged, with no buffer and size 0, when the
// significant characters do not come in groups of four. Otherwise true with the decoded bytes in a buffer of
// `new unsigned char[]`, or no buffer for text without significant characters.
bool decodeBase64(const char* text, unsigned char*& bytes, unsigned int& size);

}  // namespace XmlWrap
