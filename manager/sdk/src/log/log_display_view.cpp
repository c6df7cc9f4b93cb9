/*
 * Shows log lines in a text edit and holds them back while the pause button is down. Lines enter
 * through addLine, which either appends them to two parallel pending lists or writes them with
 * showLine and now and then cuts the text with trim. Resuming sends the held lines through addLine
 * again. The constructor puts the view's logger into the log hub, and the destructor detaches that
 * logger before it undoes the rest.
 */
#include "log/log_display_view.h"

#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>

#include "jemanager/manager.h"
#include "jemanager/uipref.h"
#include "log/jeditor_logger.h"

namespace JEditor {

namespace {

// The order pairs each class with its slot in replaced_, and the count must match
// kReplacedClasses. Info is not listed, so the hub's logger for it stays in place.
const Utils::MessageClass kViewClasses[] = {Utils::MessageClass::Error, Utils::MessageClass::Warning,
                                            Utils::MessageClass::Debug};

int logSize() { return static_cast<int>(UIPref::instance().logSize()); }

// Brackets a change of the view as engine-side work, when there is a manager.
class Busy {
 public:
  // The manager is looked up once, so endBusy reaches the same one that beginBusy did.
  Busy() : manager_(Manager::instance()) {
    if (manager_) manager_->beginBusy();
  }
  ~Busy() {
    if (manager_) manager_->endBusy();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Manager* manager_;
};

// The buttons' images: a cross that clears, two bars that pause, a triangle that resumes.
QIcon buttonImage(void (*draw)(QPainter&)) {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined content, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(48, 48, 48), 2));
  painter.setBrush(QColor(48, 48, 48));
  draw(painter);
  return QIcon(pixmap);
}

void drawClear(QPainter& painter) {
  painter.drawLine(3, 3, 13, 13);
  painter.drawLine(13, 3, 3, 13);
}

void drawPause(QPainter& painter) {
  painter.drawRect(4, 3, 2, 10);
  painter.drawRect(10, 3, 2, 10);
}

void drawResume(QPainter& painter) {
  const QPoint triangle[] = {{4, 3}, {13, 8}, {4, 13}};
  painter.drawPolygon(triangle, 3);
}

}  // namespace

LogDisplayView::LogDisplayView(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setObjectName(QStringLiteral("LogDisplayView"));
  resize(minimumSizeHint().expandedTo(QSize(140, 69)));
  // With undo on, the document would also keep the lines that trim removes, and memory would grow
  // with the log.
  txtEdtLog_->document()->setUndoRedoEnabled(false);
  setButtonImages();
  logger_ = new JEditorLogger(this, UIPref::instance().logSize());
  connect(&UIPref::instance(), &UIPref::changedLogSize, this, [this](unsigned int size) { logger_->setBound(size); });
  Utils::Log* log = Utils::Log::theLog();
  for (int index = 0; index < kReplacedClasses; ++index) {
    // The old logger must be read before setLogger overwrites it, or the destructor would have
    // nothing to give back.
    replaced_[index] = log->logger(kViewClasses[index]);
    log->setLogger(kViewClasses[index], Utils::Ref<Utils::Logger>(logger_.get()));
  }
  Utils::addResultListener(logger_.get());
  connect(btnClear_, &QPushButton::clicked, this, &LogDisplayView::onClearBtnClicked);
  connect(btnPause_, &QPushButton::toggled, this, &LogDisplayView::onPauseBtnToggled);
}

// The loggers replaced come back, so that what the rest of the shutdown logs is not lost.
LogDisplayView::~LogDisplayView() {
  // Detaching comes first, so a line posted by another thread during the teardown finds no view
  // and is dropped.
  logger_->detach();
  Utils::Log* log = Utils::Log::theLog();
  for (int index = 0; index < kReplacedClasses; ++index) log->setLogger(kViewClasses[index], replaced_[index]);
  Utils::removeResultListener(logger_.get());
  pendingColours_.clear();
  pendingTexts_.clear();
}

void LogDisplayView::setButtonImages() {
  btnClear_->setIcon(buttonImage(drawClear));
  // The image shows what the next click does: a triangle while paused, two bars while running.
  btnPause_->setIcon(buttonImage(btnPause_->isChecked() ? drawResume : drawPause));
}

// Edit blocks belong to the document, so the edits that showLine and trim make with their own
// cursors join the block opened here.
LogDisplayView::Batch::Batch(LogDisplayView& view) : cursor_(view.txtEdtLog_->document()) { cursor_.beginEditBlock(); }

LogDisplayView::Batch::~Batch() { cursor_.endEditBlock(); }

void LogDisplayView::addLine(const QColor& colour, const QString& text) {
  const int limit = logSize();
  if (btnPause_->isChecked()) {
    pendingColours_.append(colour);
    pendingTexts_.append(text);
    // Both lists lose their first entry together, since a colour and its text are matched by
    // index.
    while (pendingTexts_.size() > limit) {
      pendingColours_.removeFirst();
      pendingTexts_.removeFirst();
    }
    return;
  }
  showLine(colour, text);
  // Cutting only past twice the limit makes it rare: with a limit of 100, the 201st paragraph
  // brings the text down to 100, and the next cut comes 101 lines later.
  if (txtEdtLog_->document()->blockCount() > 2 * limit) trim(limit);
}

// A paragraph of plain text: a name holding markup shows its characters. The line feed that ends a log hub
// line ends its paragraph.
void LogDisplayView::showLine(const QColor& colour, const QString& text) {
  QTextDocument* document = txtEdtLog_->document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one empty paragraph, and a new one would leave a blank line at
  // the top.
  if (!document->isEmpty()) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(colour);
  cursor.insertText(text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text, format);
}

void LogDisplayView::trim(int limit) {
  QTextDocument* document = txtEdtLog_->document();
  txtEdtLog_->setUpdatesEnabled(false);
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::Start);
  // Paragraphs count from 0: with 201 of them and a limit of 100, number 101 is the first kept, so
  // 0 to 100 go. The selection ends at its start, so whole paragraphs are removed.
  const QTextBlock keep = document->findBlockByNumber(document->blockCount() - limit);
  cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  txtEdtLog_->setUpdatesEnabled(true);
}

void LogDisplayView::onClearBtnClicked() {
  const Busy busy;
  txtEdtLog_->clear();
  // The held lines go too, or resuming would bring back text from before the clear.
  pendingColours_.clear();
  pendingTexts_.clear();
}

void LogDisplayView::onPauseBtnToggled(bool paused) {
  const Busy busy;
  if (!paused) {
    const QList<QColor> colours = pendingColours_;
    const QList<QString> texts = pendingTexts_;
    pendingColours_.clear();
    pendingTexts_.clear();
    // The button has already changed when toggled is sent, so addLine finds it unchecked and shows
    // these lines instead of holding them again.
    for (qsizetype index = 0; index < texts.size(); ++index) addLine(colours[index], texts[index]);
  }
  setButtonImages();
}

}  // namespace JEditor
