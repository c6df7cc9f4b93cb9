// A small editor window for one text document: the provider of its own view of the document, with a find
// and a go-to-line button, Ctrl+F and Ctrl+G while it has the focus, a caption telling the file name, whether
// the text changed and whether it is read-only, and a save question when it closes with changes.
#pragma once

#include <QtWidgets/QMainWindow>

#include "jemanager/doc_view.h"
#include "jemanager/text_edit.h"

class QShortcut;

namespace JEditor {

class JEMANAGER_API TextWindow : public QMainWindow, public DocProvider {
  Q_OBJECT

 public:
  TextWindow(DocItem* document, const char* viewDesc, QWidget* parent = nullptr, const char* name = nullptr,
             unsigned int flags = 0);
  // Drops the view, and with it the pending changes.
  ~TextWindow() override;

  // Reads UTF-8 text until a read gives 0 bytes. False when the stream failed or the bytes are not text the
  // editor can give back unchanged (a zero byte, invalid UTF-8); `text` then holds what could be decoded.
  static bool ReadStreamToQString(Net::ReadStream* stream, QString& text);
  // Writes the text as UTF-8 until all of it is written; false when the stream failed or stopped taking bytes.
  static bool QStringToWriteStream(const QString& text, Net::WriteStream* stream);

  void read(Net::ReadStream* stream) override;
  bool write(Net::WriteStream* stream) override;
  // False once the file read held bytes that saving would alter.
  bool canWrite() override;

  TextEdit* editor() const { return editor_; }
  Utils::Ref<DocView> docView() const { return view_; }
  QString filename() const;
  QObject* qObject() { return this; }

 public slots:
  void onTextChanged();

 signals:
  void closing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void makeToolBar();
  void activate();
  void deactivate();
  void updateCaption();
  bool textReadOnly() const;

  TextEdit* editor_ = nullptr;
  Utils::Ref<DocView> view_;
  bool loading_ = false;
  QShortcut* findKey_ = nullptr;
  QShortcut* gotoKey_ = nullptr;
  bool activating_ = false;
  // The last file read held bytes the editor cannot give back unchanged.
  bool unfaithful_ = false;
};

}  // namespace JEditor
