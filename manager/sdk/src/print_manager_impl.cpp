/*
 * Prints a list of text lines, one below the other in a fixed-pitch font, after the user has
 * confirmed the printer dialog. Progress and outcome go to the manager's status message.
 */
#include "print_manager_impl.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>

#include "jemanager/manager.h"
#include "jemanager/prompter.h"

namespace JEditor {

namespace {

constexpr int kMargin = 10;
constexpr int kStatusTime = 2000;

}  // namespace

PrintManagerImpl::PrintManagerImpl(Manager& manager) : manager_(manager) {}

PrintManagerImpl::~PrintManagerImpl() = default;

QFont PrintManagerImpl::printFont() {
  QFont font(QStringLiteral("Courier"), 8, QFont::Normal, false);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void PrintManagerImpl::print(const Utils::Vector<QString>& lines) {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  if (!Prompter::current().print(*printer_, nullptr)) {
    manager_.statusMessage(QStringLiteral("Printing aborted"), kStatusTime);
    return;
  }
  manager_.statusMessage(QStringLiteral("Printing..."), 0);
  QPainter painter;
  if (!painter.begin(printer_.get())) return;
  painter.setFont(printFont());
  // Measured through the painter after the font is set, so the spacing is that of the print font
  // on the printer and not on the screen.
  const int lineSpacing = painter.fontMetrics().lineSpacing();
  const int width = printer_->width();
  const int height = printer_->height();
  int y = 0;
  int pages = 1;
  for (uint32_t i = 0; i < lines.count(); ++i) {
    // y counts from the top margin and the margin is added when drawing. With a height of 1000 and
    // a margin of 10, a line whose y exceeds 980 opens a new page.
    if (y + kMargin > height - kMargin) {
      ++pages;
      manager_.statusMessage(QStringLiteral("Printing (page %1)...").arg(pages), 0);
      printer_->newPage();
      y = 0;
    }
    painter.drawText(QRect(kMargin, y + kMargin, width, lineSpacing), Qt::TextDontClip | Qt::TextExpandTabs,
                     lines[i]);
    y += lineSpacing;
  }
  painter.end();
  manager_.statusMessage(QStringLiteral("Printing completed"), kStatusTime);
}

}  // namespace JEditor
