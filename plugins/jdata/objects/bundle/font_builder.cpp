/*
 * Supplies the show-only base with the particulars of fonts and, beyond that, lists the shader
 * under a font, which FontItem asks for when its row is filled.
 */
#include "bundle/font_builder.h"

#include "bundle/font_item.h"
#include "jejwidgets/busy_mark.h"
#include "jserver/font.h"

namespace JEditor {

namespace {

// A font.
const char* const kFontXpm[] = {
    "16 16 2 1",
    "  c None",
    ". c #202080",
    "                ",
    "      ....      ",
    "     ......     ",
    "    ..    ..    ",
    "    ..    ..    ",
    "   ..      ..   ",
    "   ..      ..   ",
    "   ..........   ",
    "  ............  ",
    "  ..        ..  ",
    "  ..        ..  ",
    " ..          .. ",
    " ..          .. ",
    "....        ....",
    "                ",
    "                ",
};

}  // namespace

FontBuilder::FontBuilder() : ShowOnlyBuilder("JtFont", "Font", "Fonts", kFontXpm) {}

Utils::Ref<TreeItem> FontBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FontItem(concept));
}

// The list holds one concept at most. It stays empty when the font has no valid shader or the
// shader is not stored, and validity is tested first so that isPersistent is asked only of a valid
// handle.
Utils::Vector<J::Concept> FontBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> shaders;
  BusyMark busy;
  const J::Shader shader = J::Font::cast(object).shader();
  if (shader.valid() && shader.isPersistent()) shaders.add(J::Concept(shader));
  return shaders;
}

unsigned int FontBuilder::classType() { return J::Font::classType(); }

}  // namespace JEditor
