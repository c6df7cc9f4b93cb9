// The last step of building a designer form: it names itself after its class when given no name, and grows
// from its design size to what its widgets need.
#pragma once

#include <QtWidgets/QWidget>

namespace JEditor {

inline void finishForm(QWidget* form, const char* name, const char* className) {
  form->setObjectName(QString::fromUtf8(name && *name ? name : className));
  form->resize(form->minimumSizeHint().expandedTo(form->size()));
}

}  // namespace JEditor
