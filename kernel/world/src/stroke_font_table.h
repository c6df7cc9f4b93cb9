// The glyph texts of the built-in stroke font, made by the build: one per byte from 32 to 127, each a
// Hershey glyph (number, vertex count, the left and right bounds, then coordinate pairs).
#pragma once

extern const char* const kJtStrokeFontGlyphTexts[96];
