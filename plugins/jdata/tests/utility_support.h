// What the tests of the Utilities tool bar's entries share: the utility builders the plug-ins filed, and the
// buttons the utility manager made for them.
#pragma once

class QAction;

namespace JEditor {
class Builder;
}

namespace JDataTest {

// The utility builder of that name; null when no plug-in filed one.
JEditor::Builder* utility(const char* name);
// The "Utilities" tool bar's button of that text; null when there is none.
QAction* utilityEntry(const char* text);

}  // namespace JDataTest
