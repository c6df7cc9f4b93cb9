#include "base64.h"

#include <string.h>

#include "jutils/log.h"

namespace XmlWrap {

namespace {

const char kSourceFile[] = "server/helpers/xmlwrap";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned int kGroupsPerLine = kBase64LineBytes / 3;
constexpr char kPad = '=';
constexpr int kNotSignificant = -1;
constexpr int kPadValue = 64;

// The 6-bit value of each character of the alphabet, kPadValue for "=", kNotSignificant for anything else.
struct ValueTable {
  signed char values[256];

  constexpr ValueTable() : values() {
    for (int c = 0; c < 256; ++c) values[c] = kNotSignificant;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    values[static_cast<unsigned char>(kPad)] = kPadValue;
  }
};

constexpr ValueTable kValues;

int valueOf(char c) { return kValues.values[static_cast<unsigned char>(c)]; }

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

// The two characters of each 12-bit value.
struct PairTable {
  char pairs[4096][2];

  constexpr PairTable() : pairs() {
    for (int value = 0; value < 4096; ++value) {
      pairs[value][0] = kAlphabet[value >> 6];
      pairs[value][1] = kAlphabet[value & 63];
    }
  }
};

constexpr PairTable kPairs;

// Three whole bytes as four characters.
char* encodeWhole(const unsigned char* bytes, char* out) {
  const unsigned int word = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
  memcpy(out, kPairs.pairs[word >> 12], 2);
  memcpy(out + 2, kPairs.pairs[word & 0xfff], 2);
  return out + 4;
}

// Four characters of the alphabet, none of them "=", as three bytes; false for any other four.
bool decodeWhole(const char* text, unsigned char* out) {
  const int a = valueOf(text[0]), b = valueOf(text[1]), c = valueOf(text[2]), d = valueOf(text[3]);
  if (static_cast<unsigned int>(a | b | c | d) >= 64) return false;
  const unsigned int word = (a << 18) | (b << 12) | (c << 6) | d;
  out[0] = static_cast<unsigned char>(word >> 16);
  out[1] = static_cast<unsigned char>(word >> 8);
  out[2] = static_cast<unsigned char>(word);
  return true;
}

}  // namespace

size_t base64Length(unsigned int count) {
  const size_t groups = (static_cast<size_t>(count) + 2) / 3;
  const size_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
  return 1 + groups * 4 + lines;
}

void encodeBase64(const unsigned char* bytes, unsigned int count, char* out) {
  *out++ = '\n';
  *encodeBase64Lines(bytes, count, out) = 0;
}

// Whole lines first, their groups without a test for padding or for the line's end.
char* encodeBase64Lines(const unsigned char* bytes, unsigned int count, char* out) {
  unsigned int offset = 0;
  for (; count - offset >= kBase64LineBytes; offset += kBase64LineBytes) {
    for (unsigned int group = 0; group < kGroupsPerLine; ++group) out = encodeWhole(bytes + offset + 3 * group, out);
    *out++ = '\n';
  }
  if (offset < count) {
    for (; offset < count; offset += 3) out = encodeGroup(bytes + offset, count - offset < 3 ? count - offset : 3, out);
    *out++ = '\n';
  }
  return out;
}

// The buffer holds three bytes for every four characters of the text, which is never fewer than the
// significant ones; groups of four alphabet characters in a row, as the lines of written text hold them,
// are decoded at once, and any other character on its own.
bool decodeBase64(const char* text, unsigned char*& bytes, unsigned int& size) {
  bytes = nullptr;
  size = 0;
  const size_t length = strlen(text);
  unsigned char* buffer = length >= 4 ? new unsigned char[length / 4 * 3] : nullptr;
  unsigned char* out = buffer;
  int values[4];
  int filled = 0;
  const char* const end = text + length;
  for (const char* c = text; c < end;) {
    if (filled == 0 && end - c >= 4 && decodeWhole(c, out)) {
      c += 4;
      out += 3;
      continue;
    }
    const int value = valueOf(*c++);
    if (value == kNotSignificant) continue;
    values[filled++] = value;
    if (filled == 4) {
      out = decodeGroup(values, out);
      filled = 0;
    }
  }
  if (filled != 0) {
    delete[] buffer;
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "XmlWrap", -3, kSourceFile, __LINE__,
                                "Corrupted input base64 data.");
    return false;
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
