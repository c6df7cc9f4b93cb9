/*
 * Carries out a compound step by calling undo or redo on its children.
 */
#include "compound_history_item_impl.h"

namespace JEditor {

CompoundHistoryItemImpl::CompoundHistoryItemImpl(const QString& undoText, const QString& redoText)
    : undoText_(undoText), redoText_(redoText) {}

void CompoundHistoryItemImpl::undo() {
  // The index is unsigned, so it runs from count() down to 1.
  for (uint32_t index = children_.count(); index > 0; --index) children_[index - 1]->undo();
}

void CompoundHistoryItemImpl::redo() {
  for (uint32_t index = 0; index < children_.count(); ++index) children_[index]->redo();
}

}  // namespace JEditor
