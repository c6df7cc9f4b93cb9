// The zone analyser's HTML report as it is written: tables, rows, headings, lines and the links that name
// engine objects ("jobject://" and the object's concept), the formats of sizes and counts, and the removal of
// object links before the report is saved. Texts given to the writers are markup; names go in through
// `objectLink` and `plainText`, which escape them.
#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace J {
class Object;
}

namespace JEditor {

class ZoneReport {
 public:
  static const QString kObjectLinkPrefix;
  static const QString kLeft;
  static const QString kRight;

  const QString& report() const { return report_; }
  void clearReport() { report_.clear(); }

  void beginTable(unsigned int border, unsigned int cellPadding, unsigned int cellSpacing);
  void endTable();
  // The row goes to the target when one is given, else to the report.
  void addRow(const QString& text1, const QString& text2, const QString& align1, const QString& align2,
              QString* target = nullptr);
  void addRow(const QString& text1, const QString& text2, const QString& text3, const QString& align1,
              const QString& align2, const QString& align3, QString* target = nullptr);
  void addHeading(const QString& text, unsigned int level);
  void addSeparator();
  void addLine(const QString& text);
  // Markup written elsewhere, such as rows collected and sorted in target strings.
  void append(const QString& markup) { report_ += markup; }

  static QString bold(const QString& text);
  static QString anchor(const QString& name, const QString& text);
  static QString anchorLink(const QString& name, const QString& text);
  // "Mesh:rock" linked to the object's concept; the bare name for an object that no concept names;
  // "<unknown>" for an invalid or transient object.
  static QString objectLink(const J::Object& object);
  // A name or other plain text as markup.
  static QString plainText(const QString& text);
  static QString formatSize(uint64_t bytes);
  static QString formatCount(uint64_t count);
  // The text with each object link replaced by the link's text.
  static QString stripObjectLinks(const QString& text);

 private:
  QString& into(QString* target) { return target ? *target : report_; }
  static void appendCell(QString& row, const QString& text, const QString& align);

  QString report_;
};

}  // namespace JEditor
