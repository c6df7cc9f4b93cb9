/*
 * Implements a tree item for a J object by passing most questions to a helper obtained from the
 * data tool. The helper is fetched once, in the constructor, and the item registers itself with
 * it; without a tool the item has no helper and answers with neutral values. Type text and icon
 * come from the object's builder instead.
 */
#include "jejwidgets/j_object_item_impl.h"

#include <QtGui/QPixmap>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"

namespace JEditor {

namespace {

Utils::Ref<JObjectHelper> helperOf(const J::Concept& concept) {
  const Utils::Ref<JData> tool = JData::find();
  return tool ? tool->createHelper(concept) : Utils::Ref<JObjectHelper>();
}

Utils::Ref<JObjectHelper> helperOf(const J::Object& object) {
  const Utils::Ref<JData> tool = JData::find();
  return tool ? tool->createConceptHelper(object) : Utils::Ref<JObjectHelper>();
}

}  // namespace

// The helper receives this while the item is still being built, so derived parts do not exist yet
// at that point.
JObjectItemImpl::JObjectItemImpl(const J::Concept& concept) : helper_(helperOf(concept)) {
  if (helper_) helper_->setItem(this);
}

JObjectItemImpl::JObjectItemImpl(const J::Object& object) : helper_(helperOf(object)) {
  if (helper_) helper_->setItem(this);
}

JObjectItemImpl::~JObjectItemImpl() {
  // The helper is reference-counted and may outlive the item, so its pointer back is cleared.
  if (helper_) helper_->setItem(nullptr);
}

J::Concept JObjectItemImpl::concept() { return helper_ ? helper_->concept() : J::Concept(); }

J::Object JObjectItemImpl::object() { return helper_ ? helper_->object() : J::Object(); }

QString JObjectItemImpl::text() { return helper_ ? helper_->text() : QString(); }

QString JObjectItemImpl::typeText() {
  JObjectItemBuilder* builder = JObjectItemBuilder::forObject(object());
  // An object whose class has no builder gets the label of the builder named Unknown, if there is
  // one.
  if (!builder) builder = JObjectItemBuilder::find(QStringLiteral("Unknown"));
  return builder ? builder->label() : QString();
}

QString JObjectItemImpl::columnText(int) { return QString(); }

QString JObjectItemImpl::toolTip() { return helper_ ? helper_->toolTip() : QString(); }

QPixmap* JObjectItemImpl::pixmap() {
  JObjectItemBuilder* builder = JObjectItemBuilder::forObject(object());
  // The cast only fits the return type; the builder hands the pixmap out as const, so callers must
  // not change it.
  return builder ? const_cast<QPixmap*>(builder->pixmap()) : nullptr;
}

QColor JObjectItemImpl::textColour() { return helper_ ? helper_->textColour() : QColor(Qt::black); }

void JObjectItemImpl::populate() {}

bool JObjectItemImpl::allowOpen(bool) { return true; }

bool JObjectItemImpl::rebuildOnOpen() { return false; }

bool JObjectItemImpl::expandable() { return false; }

void JObjectItemImpl::setNode(QTreeWidgetItem* node) { node_ = node; }

QTreeWidgetItem* JObjectItemImpl::node() { return node_; }

void JObjectItemImpl::returnPressed() {}

Utils::Ref<RefHolder> JObjectItemImpl::contextMenu(QMenu* menu) {
  return helper_ ? helper_->contextMenu(menu) : Utils::Ref<RefHolder>();
}

// An item without a helper reports that it is not read-only.
bool JObjectItemImpl::readOnly() { return helper_ && helper_->readOnly(); }

}  // namespace JEditor
