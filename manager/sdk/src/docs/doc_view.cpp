/*
 * Links a provider, which does the actual reading and writing, with the document item it shows.
 * Several views can share an item, but only the active one may mark it changed; the item decides
 * on a switch.
 */
#include "jemanager/doc_view.h"

#include "log_category.h"

namespace JEditor {

DocView::DocView(DocProvider* provider) : provider_(provider) {}

DocView::DocView(DocProvider* provider, DocItem* item, const QString& desc)
    : provider_(provider), desc_(desc), item_(item) {}

DocView::~DocView() {
  // Clearing the active view also drops its pending changes without asking, so any save must come
  // before this.
  if (isActive()) item_->clearActiveView();
  item_ = nullptr;
}

void DocView::setDocItem(DocItem* item) { item_ = item; }
void DocView::setDesc(const char* desc) { desc_ = QString::fromUtf8(desc); }

void DocView::read(Net::ReadStream* stream) { provider_->read(stream); }
bool DocView::write(Net::WriteStream* stream) { return provider_->write(stream); }
bool DocView::canWrite() { return provider_->canWrite(); }

bool DocView::isActive() const { return item_ && item_->activeView() == this; }
bool DocView::isChanged() const { return isActive() && item_->changesPending(); }

bool DocView::isOutOfDate() const {
  if (!item_) return false;
  // An inactive view is also behind when its generation matches but the active view holds unsaved
  // changes.
  return generation_ != item_->generation() || (!isActive() && item_->changesPending());
}

void DocView::markChanged() {
  if (isActive()) {
    item_->markChanged();
    return;
  }
  JEMANAGER_WARNING("markChanged() called on non-active view %s", desc_.toUtf8().constData());
}

void DocView::requestSetActive() {
  if (item_) item_->setActiveView(this);
}

void DocView::onExternalChange() {}

}  // namespace JEditor
