/*
 * Collects a stream in pieces of up to 64 KiB until a read gives nothing, checking the size limit
 * before each piece is appended.
 */
#include "stream_text.h"

namespace GameDev {

namespace {

constexpr size_t kLargestText = 64u << 20;

}  // namespace

bool readWholeStream(Net::ReadStream* stream, std::string& text) {
  text.clear();
  if (!stream) return false;
  char buffer[65536];
  while (true) {
    unsigned int got = 0;
    if (!stream->read(buffer, sizeof buffer, got, true)) return false;
    if (got == 0) return true;
    if (text.size() + got > kLargestText) return false;
    text.append(buffer, got);
  }
}

}  // namespace GameDev
