// Every modal question the editor asks goes through the installed prompter, so that tests and batch runs never
// block: message boxes, file and directory choosers, the colour and print dialogs, progress dialogs and forms
// run modally. The Qt prompter, in place until another is installed, shows the toolkit's dialogs; the
// scripted one answers from a test's script; the batch one takes the defaults and logs each question.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <memory>

#include "jemanager/export.h"

class QDialog;
class QPrinter;
class QWidget;

namespace JEditor {

class JEMANAGER_API Prompter {
 public:
  enum class Kind {
    Information,
    Warning,
    Critical,
    Question,
    OpenFile,
    OpenFiles,
    SaveFile,
    Directory,
    Colour,
    Print,
    Progress,
    Form,
    Text,
    Item,
  };

  // A message box: its buttons' texts from left to right, the button that Return presses and the one that
  // Escape presses (-1: none, Escape then answers -1).
  struct Message {
    Kind kind = Kind::Information;
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    QStringList buttons = {QStringLiteral("OK")};
    int defaultButton = 0;
    int escapeButton = -1;
  };

  // A file or directory chooser (kinds OpenFile, OpenFiles, SaveFile, Directory): where it starts, the filter
  // ("J Databases (*.j)"), its object name and caption.
  struct Chooser {
    Kind kind = Kind::OpenFile;
    QWidget* parent = nullptr;
    QString start;
    QString filter;
    QString name;
    QString caption;
  };

  // A line of text to enter (kind Text) or one of a list to pick (kind Item): the caption, the label above the
  // field, the text it starts with, and for a pick the entries, the one current at first and whether the user
  // may type another.
  struct TextRequest {
    Kind kind = Kind::Text;
    QWidget* parent = nullptr;
    QString caption;
    QString label;
    QString text;
    QStringList items;
    int current = 0;
    bool editable = false;
  };
  // The colour dialog, with the alpha channel or without.
  struct ColourChoice {
    QWidget* parent = nullptr;
    QColor initial;
    bool alpha = false;
    QString name;
  };

  // A modal progress dialog: its label, the text of its cancel button (empty: none), the steps to go through
  // and how long to wait before it shows.
  struct ProgressRequest {
    QWidget* parent = nullptr;
    QString label;
    QString cancelText;
    int total = 0;
    QString name;
    int minimumDuration = 0;
  };

  class JEMANAGER_API Progress {
   public:
    virtual ~Progress();
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() = 0;
  };

  // A form that shows how work goes while the caller works on: the form reports each text and bar value it
  // shows, by the widget's object name.
  class JEMANAGER_API FormProgress {
   public:
    virtual ~FormProgress();
    virtual void shows(const QString& widget, const QString& value) = 0;
  };

  // The prompter in place: the one installed last, else the Qt prompter.
  static Prompter& current();
  // Puts the prompter in place (null puts the Qt prompter back); the caller keeps it and uninstalls it before
  // destroying it. Gives the one in place before.
  static Prompter* install(Prompter* prompter);
  // An information box with one OK button.
  static void information(QWidget* parent, const QString& caption, const QString& text);

  virtual ~Prompter();
  // The index of the button pressed, or the Escape answer.
  virtual int message(const Message& message) = 0;
  // The names chosen: one at most unless the kind is OpenFiles, none when cancelled.
  virtual QStringList choose(const Chooser& chooser) = 0;
  // The text entered or the entry picked; false when cancelled.
  virtual bool askText(const TextRequest& request, QString& answer) = 0;
  // The colour chosen, invalid when cancelled.
  virtual QColor colour(const ColourChoice& choice) = 0;
  // Lets the user set the printer up; false when cancelled.
  virtual bool print(QPrinter& printer, QWidget* parent) = 0;
  virtual std::unique_ptr<Progress> progress(const ProgressRequest& request) = 0;
  // Runs the form modally; its result code (QDialog::Accepted or Rejected).
  virtual int runForm(QDialog& form) = 0;
  // Shows the progress form, without blocking, until the result goes.
  virtual std::unique_ptr<FormProgress> showProgressForm(QDialog& form) = 0;
};

}  // namespace JEditor
