// How MaxScript names the 3ds Max node of an object: "$" and the name where the name is a plain identifier
// (ASCII letters, digits and underscores, not starting with a digit), else the quoted form "$'...'" with
// every "'" and "\" escaped by a backslash, so that no name breaks a statement or reaches another node.
#pragma once

#include <QtCore/QString>

namespace JEditor {

QString maxNode(const QString& name);

}  // namespace JEditor
