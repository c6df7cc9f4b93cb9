#include "base64.h"

#include "jutils/log.h"

namespace XmlWrap {

namespace {

const char kSourceFile[] = "server/helpers/xmlwrap";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned int kGroupsPerLine = 19;
constexpr char kPad = '=';
constexpr int kNotSignificant = -1;
constexpr int kPadValue = 64;

// The 6-bit value of an alphabet character, kPadValue for "=", kNotSignificant for anything else.
int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == kPad) return kPadValue;
  return kNotSignificant;
}

unsigned int significantCount(const char* text) {
  unsigned int count = 0;
  for (const char* c = text; *c; ++c) {
    if (valueOf(*c) != kNotSignificant) ++count;
  }
  return count;
}

char* encodeGroup(const unsigned char* bytes, unsigned int count, char* out) {
  const unsigned int word = (bytes[0] << 16) | (count > 1 ? bytes[1] << 8 : 0) | (count > 2 ? bytes[2] : 0);
  out[0] = kAlphabet[(word >> 18) & 63];
  out[1] = kAlphabet[(word >> 12) & 63];
  out[2] = count > 1 ? kAlphabet[(word >> 6) & 63] : kPad;
  out[3] = count > 2 ? kAlphabet[word & 63] : kPad;
  return out + 4;
}

// Writes the bytes of one group of four values; each "=" takes one byte off, down to none.
unsigned char* decodeGroup(const int values[4], unsigned char* out) {
  unsigned int word = 0;
  unsigned int pads = 0;
  for (int i = 0; i < 4; ++i) {
    const bool pad = values[i] == kPadValue;
    pads += pad;
    word = (word << 6) | (pad ? 0 : values[i]);
  }
  const unsigned int count = pads >= 3 ? 0 : 3 - pads;
  for (unsigned int i = 0; i < count; ++i) *out++ = static_cast<unsigned char>(word >> (16 - 8 * i));
  return out;
}

}  // namespace

size_t base64Length(unsigned int count) {
  const size_t groups = (static_cast<size_t>(count) + 2) / 3;
  const size_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
  return 1 + groups * 4 + lines;
}

void encodeBase64(const unsigned char* bytes, unsigned int count, char* out) {
  const unsigned int groups = static_cast<unsigned int>((static_cast<size_t>(count) + 2) / 3);
  *out++ = '\n';
  for (unsigned int group = 0; group < groups; ++group) {
    const unsigned int offset = group * 3;
    out = encodeGroup(bytes + offset, count - offset < 3 ? count - offset : 3, out);
    if ((group + 1) % kGroupsPerLine == 0) *out++ = '\n';
  }
  if (groups % kGroupsPerLine != 0) *out++ = '\n';
  *out = 0;
}

bool decodeBase64(const char* text, unsigned char*& bytes, unsigned int& size) {
  bytes = nullptr;
  size = 0;
  const unsigned int count = significantCount(text);
  if (count % 4 != 0) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "XmlWrap", -3, kSourceFile, __LINE__,
                                "Corrupted input base64 data.");
    return false;
  }
  if (count == 0) return true;
  unsigned char* buffer = new unsigned char[count / 4 * 3];
  unsigned char* out = buffer;
  int values[4];
  int filled = 0;
  for (const char* c = text; *c; ++c) {
    const int value = valueOf(*c);
    if (value == kNotSignificant) continue;
    values[filled++] = value;
    if (filled == 4) {
      out = decodeGroup(values, out);
      filled = 0;
    }
  }
  size = static_cast<unsigned int>(out - buffer);
  if (size == 0) {
    delete[] buffer;
    buffer = nullptr;
  }
  bytes = buffer;
  return true;
}

}  // namespace XmlWrap
