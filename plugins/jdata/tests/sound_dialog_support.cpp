/*
 * Makes WAV data and clips for the sound tests and works the dialog's widgets for them. Bytes
 * built by pcmWav go through clipWithBytes into a clip of an open database. After an edit,
 * positionsOf reads the engine's sound while columnTexts reads the list, so a test can hold one
 * against the other. openSoundScene comes first: it fills database_ and loads the sound that
 * buzz() looks up by name.
 */
#include "sound_dialog_support.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include "jewidgets/float_scaled_slider.h"

namespace JDataTest {

namespace {

// Lowest byte first, as WAV stores its numbers: 8000 is 0x1F40, so width 2 appends 0x40, then
// 0x1F.
void appendLittle(QByteArray& bytes, quint32 value, int width) {
  for (int byte = 0; byte < width; ++byte) bytes.append(static_cast<char>((value >> (8 * byte)) & 0xFF));
}

}  // namespace

QByteArray pcmWav(unsigned int rate, unsigned int depth, unsigned int channels, unsigned int frames) {
  const unsigned int block = depth / 8 * channels;
  QByteArray wav("RIFF");
  // 36 counts the header bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's head. 800 mono frames of 16 bits give 36 + 1600 = 1636.
  appendLittle(wav, 36 + frames * block, 4);
  wav.append("WAVEfmt ");
  appendLittle(wav, 16, 4);
  appendLittle(wav, 1, 2);
  appendLittle(wav, channels, 2);
  appendLittle(wav, rate, 4);
  appendLittle(wav, rate * block, 4);
  appendLittle(wav, block, 2);
  appendLittle(wav, depth, 2);
  wav.append("data");
  appendLittle(wav, frames * block, 4);
  for (unsigned int at = 0; at < frames * block; ++at) wav.append(static_cast<char>((at * 37) % 251));
  return wav;
}

J::Clip clipWithBytes(const char* name, const char* mimeType, const QByteArray& bytes, const J::Database& database) {
  J::Clip clip = J::Clip::create(name, mimeType, database);
  unsigned int done = 0;
  if (clip.valid() && !bytes.isEmpty()) clip.write(0, bytes.constData(), static_cast<unsigned int>(bytes.size()), done);
  return clip;
}

std::vector<std::string> positionsOf(const J::Sound& sound) {
  std::vector<std::string> names;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    names.push_back(std::string(static_cast<const char*>(at.sample().clipName())));
  }
  return names;
}

void typeInto(FloatScaledSlider& slider, const QString& text) {
  auto* field = slider.findChild<QLineEdit*>(QStringLiteral("edtValue_"));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  field->setText(text);
  // setText alone commits nothing; Return makes the field report its text as entered.
  QTest::keyClick(field, Qt::Key_Return);
}

QStringList columnTexts(const QTreeWidget& list, int column) {
  QStringList texts;
  for (int index = 0; index < list.topLevelItemCount(); ++index) texts.append(list.topLevelItem(index)->text(column));
  return texts;
}

// Compares the index shown, not the row's place, since the two part once a position is emptied or
// the list is sorted.
bool selectIndex(QTreeWidget& list, unsigned int index) {
  for (int at = 0; at < list.topLevelItemCount(); ++at) {
    QTreeWidgetItem* row = list.topLevelItem(at);
    if (row->text(0) != QString::number(index)) continue;
    list.clearSelection();
    list.setCurrentItem(row);
    row->setSelected(true);
    return true;
  }
  return false;
}

bool SoundDialogScene::openSoundScene(const char* access) {
  database_ = openSample(access);
  EXPECT_TRUE(database_.valid());
  EXPECT_TRUE(buzz().valid()) << "the fixture's sound";
  return database_.valid() && buzz().valid();
}

bool SoundDialogScene::fileMarked() { return handler().item(0)->shouldSave(); }

}  // namespace JDataTest
