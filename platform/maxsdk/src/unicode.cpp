/*
 * Converts UTF-8 text to UTF-16 in two passes: the whole input is first decoded to code points,
 * then each becomes one unit or a surrogate pair. Nothing is written to the caller's buffer until
 * all of it has decoded and fits, so a return of 0 leaves the buffer as it was.
 */
#include "maxsdk/unicode.h"

#include <string.h>

#include <vector>

namespace {

// The code points of UTF-8 text, or false for text that is no UTF-8.
bool decode(const unsigned char* text, size_t size, std::vector<char32_t>& points) {
  for (size_t at = 0; at < size;) {
    const unsigned char lead = text[at];
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > size) return false;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      if ((text[at + i] & 0xC0) != 0x80) return false;
      point = (point << 6) | (text[at + i] & 0x3F);
    }
    if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    points.push_back(point);
    at += length;
  }
  return true;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int size, LPWSTR wide, int wideSize) {
  if (codePage != CP_UTF8 || !text || wideSize < 0) return 0;
  // A negative size means terminated text, and the terminator is converted and counted too: "ab"
  // gives 3.
  const size_t length = size < 0 ? strlen(text) + 1 : static_cast<size_t>(size);
  std::vector<char32_t> points;
  if (!decode(reinterpret_cast<const unsigned char*>(text), length, points)) return 0;
  std::vector<WCHAR> units;
  for (char32_t point : points) {
    if (point < 0x10000) {
      units.push_back(static_cast<WCHAR>(point));
    } else {
      // For example U+1F600 less 0x10000 is 0xF600, which gives the pair 0xD83D, 0xDE00.
      units.push_back(static_cast<WCHAR>(0xD800 + ((point - 0x10000) >> 10)));
      units.push_back(static_cast<WCHAR>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    }
  }
  // A wideSize of zero asks for the needed count alone, so wide may be null.
  if (wideSize == 0) return static_cast<int>(units.size());
  if (!wide || units.size() > static_cast<size_t>(wideSize)) return 0;
  memcpy(wide, units.data(), units.size() * sizeof(WCHAR));
  return static_cast<int>(units.size());
}
