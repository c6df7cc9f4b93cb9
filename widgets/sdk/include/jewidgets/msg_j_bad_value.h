// The standard message of a property page that refuses a typed value.
#pragma once

#include <QtCore/QString>

#include "jewidgets/export.h"

class QWidget;

// An information box "Bad value for J item" naming the item, with no parent (the widget is not used); returns
// when the user closes it.
JEWIDGETS_API void MsgJBadValue(QWidget* widget, const QString& itemName);
