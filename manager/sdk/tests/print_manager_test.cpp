// Printing to PDF files: the pages the pagination gives, the text printed in order (read back with pdftotext),
// the status messages, a cancelled dialog and the printer kept between prints.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtPrintSupport/QPrinter>

#include "print_manager_impl.h"
#include "project_fakes.h"

namespace {

class StatusManager : public ProjectTest::FakeManager {
 public:
  void statusMessage(const QString& text, int milliseconds) override {
    messages << text + " " + QString::number(milliseconds);
  }
  QStringList messages;
};

// The user chooses to print to a PDF file the first time; later dialogs start with that choice.
class PdfPrompter : public JEditor::ScriptedPrompter {
 public:
  explicit PdfPrompter(QString output) : output_(std::move(output)) {}
  bool print(QPrinter& printer, QWidget* parent) override {
    seen << printer.outputFileName();
    const bool accepted = ScriptedPrompter::print(printer, parent);
    if (accepted && printer.outputFileName().isEmpty()) printer.setOutputFileName(output_);
    pageHeight = printer.height();
    lineSpacing = QFontMetrics(JEditor::PrintManagerImpl::printFont(), &printer).lineSpacing();
    return accepted;
  }
  QStringList seen;
  int pageHeight = 0;
  int lineSpacing = 0;

 private:
  QString output_;
};

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished() || process.exitCode() != 0) return QStringLiteral("<%1 failed>").arg(program);
  return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
  for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n')) {
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

// The pages the rule gives: a new page whenever the next line's top would pass the page height less the margin.
int expectedPages(int lines, int pageHeight, int lineSpacing) {
  int pages = 1;
  int y = 0;
  for (int i = 0; i < lines; ++i) {
    if (y + 10 > pageHeight - 10) {
      ++pages;
      y = 0;
    }
    y += lineSpacing;
  }
  return pages;
}

class PrintManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir dir_;
  StatusManager manager_;
};

TEST_F(PrintManagerTest, ALongDocumentFillsThePagesTheRuleGivesWithItsLinesInOrder) {
  const QString pdf = dir_.filePath(QStringLiteral("out.pdf"));
  PdfPrompter prompter(pdf);
  JEditor::PrintManagerImpl printer(manager_);
  prompter.answerPrint(false);
  Utils::Vector<QString> lines;
  printer.print(lines);
  EXPECT_EQ(manager_.messages, QStringList({"Printing aborted 2000"}));
  EXPECT_FALSE(QFile::exists(pdf));

  // A fresh printer's page, in screen pixels, holds a few dozen lines; two and a half pages' worth.
  const int perPage = 1 + (prompter.pageHeight - 20) / prompter.lineSpacing;
  const int count = perPage * 5 / 2;
  for (int i = 0; i < count; ++i) lines.add(QStringLiteral("line %1\tend").arg(i, 4, 10, QLatin1Char('0')));
  manager_.messages.clear();
  prompter.answerPrint(true);
  printer.print(lines);
  const int pages = expectedPages(count, prompter.pageHeight, prompter.lineSpacing);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(pdfPages(pdf), pages);
  QStringList statuses{"Printing... 0"};
  for (int page = 2; page <= pages; ++page) statuses << QStringLiteral("Printing (page %1)... 0").arg(page);
  statuses << "Printing completed 2000";
  EXPECT_EQ(manager_.messages, statuses);

  const QStringList text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split('\n', Qt::SkipEmptyParts);
  QStringList printed;
  for (QString line : text) {
    // pdftotext opens each page after the first with a form feed.
    line.remove(QLatin1Char('\f'));
    if (line.startsWith(QStringLiteral("line "))) printed << line.simplified();
  }
  ASSERT_EQ(printed.size(), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(printed[i], QStringLiteral("line %1 end").arg(i, 4, 10, QLatin1Char('0')));

  // The second dialog starts with the first choice; an empty document only completes.
  QFile::remove(pdf);
  manager_.messages.clear();
  prompter.answerPrint(true);
  printer.print(Utils::Vector<QString>());
  EXPECT_EQ(prompter.seen, QStringList({"", "", pdf}));
  EXPECT_EQ(manager_.messages, QStringList({"Printing... 0", "Printing completed 2000"}));
  EXPECT_EQ(pdfPages(pdf), 1);
}

}  // namespace
