// The editor's menus as the tests read them: each entry's text, "-" for a separator, and where a test tells the
// entries' states apart, a disabled entry's text in parentheses ("(Paste)"); a tree item's context menu read so,
// or one of its entries triggered by its text.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QMenu;

namespace JEditor {
class TreeItem;
}

namespace JDataTest {

QStringList entries(const QMenu& menu);
QStringList entriesMarkingDisabled(const QMenu& menu);

// The entries of the item's context menu.
QStringList menuOf(JEditor::TreeItem& item);
QStringList menuMarkingDisabledOf(JEditor::TreeItem& item);

// Triggers the entry of the item's context menu; a failure where the menu has none of that text.
void trigger(JEditor::TreeItem& item, const QString& text);

}  // namespace JDataTest
