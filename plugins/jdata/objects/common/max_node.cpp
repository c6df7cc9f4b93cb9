/*
 * Tests whether a name can follow "$" as it is, and otherwise quotes it one character at a time.
 */
#include "common/max_node.h"

namespace JEditor {

namespace {

bool isPlainIdentifier(const QString& name) {
  if (name.isEmpty() || name.front().isDigit()) return false;
  for (const QChar c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// Box_01 gives $Box_01, 2nd gives $'2nd', it's gives $'it\'s', and an empty name gives $''.
QString maxNode(const QString& name) {
  if (isPlainIdentifier(name)) return QLatin1Char('$') + name;
  QString quoted = QStringLiteral("$'");
  for (const QChar c : name) {
    if (c == '\'' || c == '\\') quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('\'');
}

}  // namespace JEditor
