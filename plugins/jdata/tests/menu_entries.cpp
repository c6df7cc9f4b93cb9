/*
 * Turns a menu's actions into strings, so a test can compare a whole menu at once. For a tree
 * item, the item fills a menu on the stack, and the holder it returns stays in scope while the
 * actions are read or triggered.
 */
#include "menu_entries.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"

namespace JDataTest {
namespace {

QString textOf(const QAction& action) { return action.isSeparator() ? QStringLiteral("-") : action.text(); }

}  // namespace

QStringList entries(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) texts.append(textOf(*action));
  return texts;
}

QStringList entriesMarkingDisabled(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) {
    // Separators pass through the same test, so a disabled one reads "(-)".
    texts.append(action->isEnabled() ? textOf(*action) : QStringLiteral("(%1)").arg(textOf(*action)));
  }
  return texts;
}

QStringList menuOf(JEditor::TreeItem& item) {
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
  return entries(menu);
}

QStringList menuMarkingDisabledOf(JEditor::TreeItem& item) {
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
  return entriesMarkingDisabled(menu);
}

void trigger(JEditor::TreeItem& item, const QString& text) {
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
  for (QAction* action : menu.actions()) {
    // The text must match exactly, "&" mnemonics included. The first match ends the search, so the
    // failure below means that none matched.
    if (action->text() == text) return action->trigger();
  }
  ADD_FAILURE() << "no entry " << text.toStdString();
}

}  // namespace JDataTest
