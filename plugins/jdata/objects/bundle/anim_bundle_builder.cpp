/*
 * Supplies the show-only base with what is particular to animation bundles: the class key, the
 * labels, the icon, the row type and the engine's class number.
 */
#include "bundle/anim_bundle_builder.h"

#include "bundle/anim_bundle_item.h"
#include "jserver/playback.h"

namespace JEditor {

namespace {

// An animation bundle.
const char* const kAnimBundleXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #404040",
    "+ c #E08030",
    "                ",
    "  ....    ....  ",
    "  .++.    .++.  ",
    "  ....    ....  ",
    "   .        .   ",
    "   .        .   ",
    "   ..........   ",
    "       .        ",
    "       .        ",
    "    .......     ",
    "    .+++++.     ",
    "    .+++++.     ",
    "    .......     ",
    "                ",
    "                ",
    "                ",
};

}  // namespace

// The picture is a static array, which meets the base's demand that it outlive the builder.
AnimBundleBuilder::AnimBundleBuilder()
    : ShowOnlyBuilder("JtAnimationBundle", "AnimationBundle", "AnimationBundles", kAnimBundleXpm) {}

// Also reached through the base's createConceptItem, which wraps an object in a concept and calls
// this override.
Utils::Ref<TreeItem> AnimBundleBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new AnimBundleItem(concept));
}

unsigned int AnimBundleBuilder::classType() { return J::AnimationBundle::classType(); }

}  // namespace JEditor
