// What the library's widgets look up in the running editor: the object-item builder that serves an engine
// class, and the main window's widget that new-object dialogs open over. Both are null when the editor lacks
// them.
#pragma once

class QWidget;

namespace JEditor {

class JObjectItemBuilder;

// The first object-item builder whose class type is the one given.
JObjectItemBuilder* objectItemBuilderOfClass(unsigned int classType);
QWidget* mainWindowWidget();

}  // namespace JEditor
