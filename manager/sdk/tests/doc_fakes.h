// Fakes of the document tests: a document of one file, a provider that keeps its text in a string, and a
// stream that stops taking bytes after a few.
#pragma once

#include <QtCore/QFile>

#include "jemanager/doc_item.h"
#include "jemanager/doc_view.h"
#include "jemanager/text_window.h"
#include "jnet/stream.h"

namespace DocTest {

class TestDoc : public JEditor::DocItem {
 public:
  explicit TestDoc(const QString& fileName) : DocItem(nullptr, fileName) {}
  QString handlerName() override { return QStringLiteral("text"); }
  Utils::Ref<JEditor::PropertyBag> projectData() override { return JEditor::PropertyBag::create(); }
  void addMenuItems(QMenu*) override {}
  bool canRemove() override { return true; }
  void showProperties() override {}
  void returnPressed() override {}
  void doubleClicked() override {}
};

// Takes `limit` bytes, then no more (a short write) or fails.
class LimitedStream : public Net::WriteStream {
 public:
  LimitedStream(Net::WriteStream* target, unsigned int limit, bool fail) : target_(target), limit_(limit), fail_(fail) {}
  Com::Result queryInterface(const Com::UUID&, void** out) override {
    *out = nullptr;
    return Com::kNoInterface;
  }
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  Com::Result getMedia(Net::MediaObject** media) override { return target_->getMedia(media); }
  bool write(const void* buffer, unsigned int size, unsigned int& done, bool wait) override {
    done = 0;
    if (limit_ == 0) return !fail_;
    const bool ok = target_->write(buffer, qMin(size, limit_), done, wait);
    limit_ -= done;
    return ok;
  }

 private:
  Net::WriteStream* target_;
  unsigned int limit_;
  bool fail_;
};

class StringProvider : public JEditor::DocProvider {
 public:
  void read(Net::ReadStream* stream) override {
    ++reads;
    JEditor::TextWindow::ReadStreamToQString(stream, text);
  }
  bool write(Net::WriteStream* stream) override {
    if (writeLimit < 0) return JEditor::TextWindow::QStringToWriteStream(text, stream);
    LimitedStream limited(stream, static_cast<unsigned int>(writeLimit), failAtLimit);
    return JEditor::TextWindow::QStringToWriteStream(text, &limited);
  }
  bool canWrite() override { return writable; }

  QString text;
  int reads = 0;
  bool writable = true;
  // The bytes the stream takes before it stops (-1: all), and whether it fails then or just stops.
  int writeLimit = -1;
  bool failAtLimit = false;
};

inline QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Moves the file's modification time on, as an outside program saving it would.
inline void touch(const QString& path, int seconds) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QDateTime now = file.fileTime(QFileDevice::FileModificationTime);
  ASSERT_TRUE(file.setFileTime(now.addSecs(seconds), QFileDevice::FileModificationTime));
}

}  // namespace DocTest
