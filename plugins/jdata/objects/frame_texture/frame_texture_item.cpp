/*
 * Ties the tree row of a frame texture to the shared FrameTextureBuilder, leaving the row's
 * behaviour to ChildListItem whichever constructor is used.
 */
#include "frame_texture/frame_texture_item.h"

#include "frame_texture/frame_texture_builder.h"

namespace JEditor {

FrameTextureItem::FrameTextureItem(const J::Concept& concept)
    : ChildListItem(FrameTextureBuilder::instance(), concept) {}
FrameTextureItem::FrameTextureItem(const J::Object& object) : ChildListItem(FrameTextureBuilder::instance(), object) {}
FrameTextureItem::~FrameTextureItem() = default;

}  // namespace JEditor
