/*
 * Gives an animation bundle's row its type text and its icon.
 */
#include "bundle/anim_bundle_item.h"

#include "bundle/anim_bundle_builder.h"

namespace JEditor {

AnimBundleItem::AnimBundleItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
AnimBundleItem::~AnimBundleItem() = default;

QString AnimBundleItem::typeText() { return QStringLiteral("AnimationBundle"); }
// The cast only fits the return type; the pixmap belongs to the builder's icon, so callers must
// not change or delete it.
QPixmap* AnimBundleItem::pixmap() { return const_cast<QPixmap*>(AnimBundleBuilder::instance().pixmap()); }

}  // namespace JEditor
