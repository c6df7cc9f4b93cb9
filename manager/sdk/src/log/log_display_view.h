// The message-log view inside the log dock: one coloured paragraph per line, kept between LogSize and twice
// LogSize paragraphs, a clear button and a pause button that holds back the newest LogSize lines until resumed.
// While it lives its logger takes the log hub's errors, warnings and debug messages; the loggers it replaced
// come back when it goes.
#pragma once

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QTextCursor>
#include <QtWidgets/QWidget>

#include "jemanager/export.h"
#include "jutils/log.h"
#include "ui_log_display.h"

namespace JEditor {

class JEditorLogger;

class JEMANAGER_API LogDisplayView : public QWidget, public Ui::LogDisplay {
  Q_OBJECT

 public:
  explicit LogDisplayView(QWidget* parent);
  ~LogDisplayView() override;

  // Groups the lines added while it lives into one change of the text, laid out once at its end.
  class Batch {
   public:
    explicit Batch(LogDisplayView& view);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    QTextCursor cursor_;
  };

  // On the GUI thread; the logger's queue calls it.
  void addLine(const QColor& colour, const QString& text);
  JEditorLogger* logger() const { return logger_.get(); }
  qsizetype pendingCount() const { return pendingTexts_.size(); }

 private slots:
  void onClearBtnClicked();
  void onPauseBtnToggled(bool paused);

 private:
  static constexpr int kReplacedClasses = 3;

  void showLine(const QColor& colour, const QString& text);
  void trim(int limit);
  void setButtonImages();

  Utils::Ref<JEditorLogger> logger_;
  Utils::Ref<Utils::Logger> replaced_[kReplacedClasses];
  QList<QColor> pendingColours_;
  QList<QString> pendingTexts_;
};

}  // namespace JEditor
