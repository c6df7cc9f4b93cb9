/*
 * Carries a frame texture's grid and texture between the engine and the editor as plain values.
 * read copies them out of an object, write puts back those that differ, and create makes a new
 * object from them. The texture is held by name and looked up again at each use, so the snapshot
 * keeps no engine handle to it.
 */
#include "frame_texture/frame_texture_data.h"

#include "common/references.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// The top bit of an engine result marks failure: 0x80000001 is a failure, 1 is not.
constexpr unsigned int kFailed = 0x80000000u;

J::Texture textureNamed(const QString& name) { return J::Texture::cast(referencedObject(name)); }

}  // namespace

FrameTextureData::FrameTextureData() = default;
FrameTextureData::~FrameTextureData() = default;

void FrameTextureData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::FrameTexture frames = J::FrameTexture::cast(object);
  // An object that is no frame texture leaves the three fields as they were, though the base has
  // already read its part.
  if (!frames.valid()) return;
  rows_ = frames.rows();
  columns_ = frames.columns();
  texture_ = referenceName(frames.texture());
}

bool FrameTextureData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::FrameTexture frames = J::FrameTexture::cast(object);
  if (!frames.valid()) return changed;
  if (frames.rows() != rows_) {
    frames.setRows(rows_);
    changed = true;
  }
  if (frames.columns() != columns_) {
    frames.setColumns(columns_);
    changed = true;
  }
  const J::Texture wanted = textureNamed(texture_);
  // Only a non-empty name that fails to resolve stops here. An empty one goes on to setTexture,
  // whose refusal leaves the answer to the earlier steps.
  if (!texture_.isEmpty() && !wanted.valid()) return changed;
  if (frames.texture() == wanted || (frames.setTexture(wanted) & kFailed)) return changed;
  // Sent only once the engine has taken the new texture, so listeners that read the children find
  // the new one.
  emit childrenChanged(frames);
  return true;
}

bool FrameTextureData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const FrameTextureData*>(&other);
  return same && JObjectDataImpl::equals(other) && rows_ == same->rows_ && columns_ == same->columns_ &&
         texture_ == same->texture_;
}

J::Object FrameTextureData::create() {
  const J::Texture texture = textureNamed(texture_);
  if (!texture.valid()) return J::Object();
  return J::FrameTexture::create(static_cast<const char*>(recordedName()), texture, rows_, columns_,
                                 recordedDatabase());
}

J::Object FrameTextureData::find() { return J::FrameTexture::find(static_cast<const char*>(recordedName())); }

// Looks the object up by its recorded name; when none is found, nothing happens.
void FrameTextureData::destroy() {
  J::Object found = find();
  if (found.valid()) found.destroy();
}

}  // namespace JEditor
