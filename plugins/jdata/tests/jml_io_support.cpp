/*
 * Cuts elements out of the sample scene by matching its text, not by parsing XML, and wraps them
 * into new documents. A capture swaps the process-wide debug log settings for its lifetime, and
 * stored preferences are read back from the configuration as numbered key and value pairs.
 */
#include "jml_io_support.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include "jkit_testing/program_location.h"
#include "jsys/config.h"

namespace JDataTest {

namespace {

QByteArray sampleScene() {
  QFile file(QString::fromUtf8(SAMPLE_SCENE));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool storedText(const QByteArray& key, QByteArray& text) {
  char buffer[2048];
  if (JIF_GetConfigString(key.constData(), buffer, sizeof buffer) != 0) return false;
  text = buffer;
  return true;
}

}  // namespace

// The match relies on the two-space indent: a nested closing tag of the same kind sits deeper, so
// it does not end the element early. The quote after the name keeps "plinth" from matching
// "plinth2".
QByteArray elementOf(const QByteArray& document, const char* kind, const char* name) {
  const QByteArray opening = "  <" + QByteArray(kind) + " name=\"" + QByteArray(name) + "\"";
  const QByteArray closing = "\n  </" + QByteArray(kind) + ">\n";
  const int start = document.indexOf(opening);
  const int end = start < 0 ? -1 : document.indexOf(closing, start);
  // The length includes the closing tag: start 100, end 180 and the 12 bytes closing a Group give
  // 92.
  return end < 0 ? QByteArray() : document.mid(start, end + closing.size() - start);
}

QByteArray jmlDocument(const QList<QByteArray>& elements) {
  return "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n" + elements.join() + "</JObjects>\n";
}

QByteArray plinthAt(const char* z) {
  QByteArray plinth = elementOf(sampleScene(), "Group", "plinth");
  // The replacement is textual, so an element without exactly this height comes back unchanged.
  return plinth.replace("<z>4.000000</z>", "<z>" + QByteArray(z) + "</z>");
}

// The old settings are read before the body replaces them, and category_ must be initialised
// before the level and enabled state looked up with it.
JEJDataDebugCapture::JEJDataDebugCapture()
    : lines_(new JkitTesting::RecordingLogger),
      previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Debug)),
      category_(Utils::Log::theLog()->getCategory("JEJData")),
      previousLevel_(Utils::Log::theLog()->level(category_)),
      previousEnabled_(Utils::Log::theLog()->enabled(category_)) {
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, lines_);
  Utils::Log::theLog()->setLevel(category_, 0);
  Utils::Log::theLog()->setEnabled(category_, true);
}

JEJDataDebugCapture::~JEJDataDebugCapture() {
  Utils::Log::theLog()->setEnabled(category_, previousEnabled_);
  Utils::Log::theLog()->setLevel(category_, previousLevel_);
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, previous_);
}

bool JEJDataDebugCapture::mentions(const std::string& text) const {
  return JkitTesting::LogCapture::mentions(lines_->lines, text);
}

void JEJDataDebugCapture::clear() { lines_->lines.clear(); }

Utils::Ref<JEditor::PropertyBag> storedAppPrefs(const char* path) {
  const QByteArray prefix = "JEditor.Preferences." + QByteArray(path);
  int32_t size = 0;
  // A missing size gives a null reference, whereas a stored size of 0 gives an empty bag.
  if (JIF_GetConfigNumber((prefix + ".Size").constData(), &size) != 0) return {};
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  for (int32_t i = 0; i < size; ++i) {
    QByteArray key;
    QByteArray value;
    // Pair 0 is read from ".Attr0" and ".Value0"; a pair lacking either half is skipped.
    if (storedText(prefix + ".Attr" + QByteArray::number(i), key) &&
        storedText(prefix + ".Value" + QByteArray::number(i), value)) {
      bag->setString(key.constData(), value.constData());
    }
  }
  return bag;
}

}  // namespace JDataTest
