/*
 * Builds HTML in report_ piece by piece and formats the links, sizes and counts that go into it.
 * The writers append in call order, so beginTable, its rows and endTable have to be called in that
 * sequence. Rows can also be gathered in a caller's string and added later with append. The static
 * helpers return markup without touching the report, and objectLink and stripObjectLinks share one
 * prefix, so that the second finds what the first wrote.
 */
#include "analysis/zone_report.h"

#include <QtCore/QRegularExpression>

#include "jserver/concept.h"
#include "jserver/object.h"
#include "jserverhelpers/object_locator.h"

namespace JEditor {

const QString ZoneReport::kObjectLinkPrefix = QStringLiteral("jobject://");
const QString ZoneReport::kLeft = QStringLiteral("left");
const QString ZoneReport::kRight = QStringLiteral("right");

namespace {

constexpr uint64_t kKilo = 1024;
constexpr uint64_t kMega = 1024 * 1024;

QString decimal(double value) { return QString::number(value, 'g', 6); }

}  // namespace

void ZoneReport::beginTable(unsigned int border, unsigned int cellPadding, unsigned int cellSpacing) {
  report_ += QStringLiteral("<table border=\"%1\" cellpadding=\"%2\" cellspacing=\"%3\">\n")
                 .arg(border)
                 .arg(cellPadding)
                 .arg(cellSpacing);
}

void ZoneReport::endTable() { report_ += QStringLiteral("</table>\n"); }

void ZoneReport::addRow(const QString& text1, const QString& text2, const QString& align1, const QString& align2,
                        QString* target) {
  QString row = QStringLiteral("<tr>\n");
  appendCell(row, text1, align1);
  appendCell(row, text2, align2);
  into(target) += row + QStringLiteral("</tr>\n");
}

void ZoneReport::addRow(const QString& text1, const QString& text2, const QString& text3, const QString& align1,
                        const QString& align2, const QString& align3, QString* target) {
  QString row = QStringLiteral("<tr>\n");
  appendCell(row, text1, align1);
  appendCell(row, text2, align2);
  appendCell(row, text3, align3);
  into(target) += row + QStringLiteral("</tr>\n");
}

// Both values go in through one arg call, so a cell text that itself contains "%1" is not taken
// for a place marker.
void ZoneReport::appendCell(QString& row, const QString& text, const QString& align) {
  row += QStringLiteral("<td align=\"%1\">%2</td>\n").arg(align, text);
}

void ZoneReport::addHeading(const QString& text, unsigned int level) {
  report_ += QStringLiteral("<H%1>%2</H%1>\n").arg(QString::number(level), text);
}

void ZoneReport::addSeparator() { report_ += QStringLiteral("<p></p><hr/>\n"); }

void ZoneReport::addLine(const QString& text) { report_ += text + QStringLiteral("<br>\n"); }

QString ZoneReport::bold(const QString& text) { return QStringLiteral("<b>%1</b>").arg(text); }

// The name is escaped here just as in anchorLink, so equal names give a target and a reference
// that match.
QString ZoneReport::anchor(const QString& name, const QString& text) {
  return QStringLiteral("<a name=\"%1\">%2</a>").arg(plainText(name), text);
}

QString ZoneReport::anchorLink(const QString& name, const QString& text) {
  return QStringLiteral("<a href=\"#%1\">%2</a>").arg(plainText(name), text);
}

QString ZoneReport::objectLink(const J::Object& object) {
  if (!object.valid() || !object.isPersistent()) return QStringLiteral("&lt;unknown&gt;");
  const QString name = QString::fromUtf8(static_cast<const char*>(object.name()));
  const J::Concept concept(object);
  if (!concept.valid()) return plainText(name);
  const QString typeName =
      QString::fromUtf8(
      static_cast<const char*>(JServerHelpers::ObjectLocator::instance()->typeNameOfClassType(object.type())));
  // Escaping turns quotes and angle brackets in the names into entities. This keeps the href
  // inside its quotes and lets stripObjectLinks read up to the next quote and the next "<".
  return QStringLiteral("<a href=\"%1%2\">%3:%4</a>")
      .arg(kObjectLinkPrefix, plainText(QString::fromUtf8(static_cast<const char*>(concept.name()))), plainText(typeName), plainText(name));
}

QString ZoneReport::plainText(const QString& text) { return text.toHtmlEscaped(); }

// The limits are inclusive: 1024 gives "1024 Bytes", 1536 gives "1.5 KBytes" and 1048576 gives
// "1024 KBytes".
QString ZoneReport::formatSize(uint64_t bytes) {
  if (bytes <= kKilo) return QStringLiteral("%1 Bytes").arg(bytes);
  if (bytes <= kMega) return QStringLiteral("%1 KBytes").arg(decimal(double(bytes) / double(kKilo)));
  return QStringLiteral("%1 MBytes").arg(decimal(double(bytes) / double(kMega)));
}

// Counts step by 1000, not 1024: 999 stays "999", 1500 becomes "1.5k" and 1234567 becomes
// "1.23457M", rounded to six significant digits.
QString ZoneReport::formatCount(uint64_t count) {
  if (count < 1000) return QString::number(count);
  if (count < 1000000) return decimal(double(count) * 0.001) + QLatin1Char('k');
  return decimal(double(count) * 0.000001) + QLatin1Char('M');
}

QString ZoneReport::stripObjectLinks(const QString& text) {
  // Compiled once, on the first call. Links from anchorLink start with "#" instead of the prefix,
  // so they stay in the text.
  static const QRegularExpression link(
      QStringLiteral("<a href=\"%1[^\"]+\">([^<]+)</a>").arg(QRegularExpression::escape(kObjectLinkPrefix)));
  QString stripped = text;
  qsizetype from = 0;
  for (QRegularExpressionMatch match = link.match(stripped, from); match.hasMatch();
       match = link.match(stripped, from)) {
    const QString linkText = match.captured(1);
    stripped.replace(match.capturedStart(), match.capturedLength(), linkText);
    // The search goes on behind the inserted text, in the already shortened string: a link at
    // offset 10 with the text "Mesh:rock" leaves this at 19.
    from = match.capturedStart() + linkText.size();
  }
  return stripped;
}

}  // namespace JEditor
