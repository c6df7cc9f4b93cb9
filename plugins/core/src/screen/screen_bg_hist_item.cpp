/*
 * Replays one of two stored states of the background, flag and colour together, through the screen
 * tool.
 */
#include "screen/screen_bg_hist_item.h"

#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "screen/screen_impl.h"

namespace JEditor {

ScreenBGHistItem::ScreenBGHistItem(ScreenImpl& tool) : tool_(&tool) {}

ScreenBGHistItem::~ScreenBGHistItem() = default;

void ScreenBGHistItem::setUndoState(bool on, unsigned int colour) { undo_ = {on, colour}; }

void ScreenBGHistItem::setRedoState(bool on, unsigned int colour) { redo_ = {on, colour}; }

QString ScreenBGHistItem::undoText() { return QStringLiteral("Background Colour Change"); }

QString ScreenBGHistItem::redoText() { return QStringLiteral("Background Colour Change"); }

void ScreenBGHistItem::undo() { apply(undo_); }

void ScreenBGHistItem::redo() { apply(redo_); }

// A step that outlives the tool does nothing, as the QPointer is then null. setBackground neither
// records history nor marks the project, so the mark is made here.
void ScreenBGHistItem::apply(const State& state) {
  if (!tool_) return;
  tool_->setBackground(state.on, state.colour);
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    files->setProjectChanged();
  }
}

}  // namespace JEditor
