/*
 * Supplies the show-only base with the key, labels, icon, row type and engine class number of
 * bitmaps.
 */
#include "bundle/bitmap_builder.h"

#include "bundle/bitmap_item.h"
#include "jserver/bitmap.h"

namespace JEditor {

namespace {

// A bitmap.
const char* const kBitmapXpm[] = {
    "16 16 4 1",
    "  c #F0F0F0",
    ". c #303030",
    "+ c #40A040",
    "@ c #F0C020",
    "................",
    ".              .",
    ".          @@  .",
    ".         @@@@ .",
    ".          @@  .",
    ".              .",
    ".     +        .",
    ".    +++       .",
    ".   +++++   +  .",
    ".  +++++++ +++ .",
    ". ++++++++++++ .",
    ".++++++++++++++.",
    ".++++++++++++++.",
    ".++++++++++++++.",
    ".              .",
    "................",
};

}  // namespace

// The picture's blank character is a light grey and not None, so this icon is opaque where the
// bundle's and the font's are transparent.
BitmapBuilder::BitmapBuilder() : ShowOnlyBuilder("JtBitmap", "Bitmap", "Bitmaps", kBitmapXpm) {}

// The base's createConceptItem ends here too, so both ways of making a row give a BitmapItem.
Utils::Ref<TreeItem> BitmapBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new BitmapItem(concept));
}

unsigned int BitmapBuilder::classType() { return J::Bitmap::classType(); }

}  // namespace JEditor
