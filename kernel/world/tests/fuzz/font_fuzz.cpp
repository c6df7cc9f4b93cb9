// Fuzz target of the stored forms of fonts and particle class sequences: the first byte chooses which, the
// rest is the stream their unpack reads. A font that is accepted must find every glyph and pair it holds and
// measure texts; an accepted sequence must answer its uses.
// scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkworld/font.h"
#include "jkworld/fxclass.h"

namespace {

void checkFont(const JtFont& font) {
  for (uint32_t i = 0; i < font.glyphs().count(); ++i) {
    if (font.findGlyph(font.glyphs()[i].code) != &font.glyphs()[i]) __builtin_trap();
  }
  for (uint32_t i = 0; i < font.kernPairs().count(); ++i) {
    const uint32_t key = font.kernPairs()[i].key;
    if (!font.findKernPair(key >> 16, key & 0xFFFF)) __builtin_trap();
  }
  JtFont::Metrics metrics;
  font.measureText("AV\nWA x", metrics);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DStream stream;
  for (size_t i = 1; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  if (data[0] & 1) {
    JtFont font(static_cast<JtRegBlank*>(nullptr));
    if (font.unpack(stream) == 0) checkFont(font);
  } else {
    JtFxClassSequence sequence(static_cast<JtRegBlank*>(nullptr));
    if (sequence.unpack(stream) != 0) return 0;
    for (unsigned int i = 0; i <= sequence.size(); ++i) sequence.at(i);
  }
  return 0;
}
