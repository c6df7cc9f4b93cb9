# Writes the glyph texts of a Hershey font file (one glyph a line, in byte order from 32) as a C++ table of
# 96 texts: cmake -DINPUT=<file.jhf> -DOUTPUT=<table.cpp> -P stroke_font_table.cmake
# The text is handled whole, never as a CMake list: glyph texts hold brackets.
file(READ "${INPUT}" glyphs)
string(REGEX REPLACE "\r" "" glyphs "${glyphs}")
string(REGEX REPLACE "\n+$" "" glyphs "${glyphs}")
string(REGEX MATCHALL "\n" breaks "${glyphs}")
list(LENGTH breaks count)
math(EXPR count "${count} + 1")
if(NOT count EQUAL 96)
  message(FATAL_ERROR "${INPUT} holds ${count} glyph lines, not the 96 of the bytes 32 to 127")
endif()
string(REPLACE "\n" ")jhf\",\n    R\"jhf(" glyphs "${glyphs}")
set(table "// Made by the build from ${INPUT}: the glyph texts of the bytes 32 to 127.\n")
string(APPEND table "#include \"stroke_font_table.h\"\n\nconst char* const kJtStrokeFontGlyphTexts[96] = {\n")
string(APPEND table "    R\"jhf(${glyphs})jhf\",\n};\n")
file(WRITE "${OUTPUT}.new" "${table}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
