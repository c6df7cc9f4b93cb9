#include "jkworld/clump.h"

namespace {}  // namespace

JT_WORLD_REGISTER_PACKED(JtClump)
JT_WORLD_DESCRIBE_IMAGE(JtClumpTree, "LJtStorable<JtClumpTree>;")

JtClump::JtClump() : start_(0), end_(0) {}

JtClump::JtClump(JtRegBlank* blank) : JtStorable<JtClump>(blank), start_(0), end_(0) {}

JtClumpTree::JtClumpTree() {}

JtClumpTree::JtClumpTree(JtRegBlank* blank) : JtStorable<JtClumpTree>(blank) {}

unsigned int JtClump::pack(DStream& stream) const {
  stream.put(fromCell_);
  stream.put(toCell_);
  stream.put(start_);
  stream.put(end_);
  stream.put(assets_.count());
  for (uint32_t i = 0; i < assets_.count(); ++i) {
    const JtClumpAsset& asset = assets_[i];
    stream.put(asset.flags);
    stream.put(asset.oid);
    stream.put(asset.position);
    stream.put(asset.length);
    stream.put(asset.metaIndex);
  }
  stream.put(metas_.count());
  for (uint32_t i = 0; i < metas_.count(); ++i) stream.put(metas_[i]);
  return stream.put(kbSlice_);
}

// Counts the stream cannot hold (each asset takes at least its four words, each meta OID its tag byte) are
// refused before anything is allocated; the clump keeps its lists until everything was read.
unsigned int JtClump::unpack(DStream& stream) {
  Utils::Vector<JtClumpAsset> assets;
  Utils::Vector<OID> metas;
  unsigned int count = 0;
  unsigned int result = stream.get(fromCell_);
  if (result == 0) result = stream.get(toCell_);
  if (result == 0) result = stream.get(start_);
  if (result == 0) result = stream.get(end_);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 4 * sizeof(uint32_t));
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtClumpAsset asset;
    result = stream.get(asset.flags);
    if (result == 0) result = stream.get(asset.oid);
    if (result == 0) result = stream.get(asset.position);
    if (result == 0) result = stream.get(asset.length);
    if (result == 0) result = stream.get(asset.metaIndex);
    if (result == 0) assets.add(asset);
  }
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    OID meta;
    result = stream.get(meta);
    if (result == 0) metas.add(meta);
  }
  if (result == 0) result = stream.get(kbSlice_);
  if (result != 0) return result;
  assets_ = assets;
  metas_ = metas;
  return 0;
}
