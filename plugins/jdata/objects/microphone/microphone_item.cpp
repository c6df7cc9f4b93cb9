/*
 * Gives a microphone's tree row its label, its icon and its creatable flag, and leaves everything
 * else to the instance row base.
 */
#include "microphone/microphone_item.h"

#include "microphone/microphone_builder.h"

namespace JEditor {

MicrophoneItem::MicrophoneItem(const J::Concept& concept) : InstanceItemBase(concept) {}
MicrophoneItem::MicrophoneItem(const J::Object& object) : InstanceItemBase(object) {}
MicrophoneItem::~MicrophoneItem() = default;

QString MicrophoneItem::typeText() { return QStringLiteral("Microphone"); }
// The cast only fits the row's non-const return type; the pixmap is the builder's, so callers must
// not change or delete it.
QPixmap* MicrophoneItem::pixmap() { return const_cast<QPixmap*>(MicrophoneBuilder::instance().pixmap()); }
bool MicrophoneItem::isCreatable() { return true; }

}  // namespace JEditor
