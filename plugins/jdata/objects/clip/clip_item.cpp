/*
 * Supplies a clip's tree row with its menu and carries out the menu's actions. The major part of
 * the clip's MIME type decides what the menu offers, and onView tests it again to choose between
 * the text and the image dialog. Each action fetches the clip anew from the row's object. Delete
 * and Reimport also report the clip to the JData tool, so that its database counts as changed.
 * Questions and messages go through the Prompter.
 */
#include "clip/clip_item.h"

#include <QtWidgets/QMenu>

#include "clip/clip_builder.h"
#include "clip/clip_files.h"
#include "clip/clip_image_dlg_impl.h"
#include "clip/clip_text_dlg_impl.h"
#include "clip/clip_users.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/audio_mgr.h"
#include "jeplugcore/tree.h"
#include "jserver/clip.h"
#include "jserver/sample.h"
#include "jserver/simple_sound.h"
#include "jserverhelpers/import.h"

namespace JEditor {

namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

void tell(const QString& caption, const QString& text) { Prompter::information(nullptr, caption, text); }

// The answer is the index of the pressed button: Yes is 0 and No is 1. Enter and Escape are both
// bound to 1, so only a deliberate Yes makes this return true.
bool confirmDeletion(const QString& name) {
  Prompter::Message question;
  question.kind = Prompter::Kind::Warning;
  question.caption = QStringLiteral("Confirm deletion");
  question.text =
      QStringLiteral("Are you sure you want to delete clip '%1' ?\nThis action cannot be undone.").arg(name);
  question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
  question.defaultButton = 1;
  question.escapeButton = 1;
  return Prompter::current().message(question) == 0;
}

// Returns an empty path when the user cancels, which the caller takes as the sign to do nothing.
QString chooseReimportFile() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::OpenFile;
  chooser.filter = clipFileFilter(readCodecTypes().extensions);
  chooser.name = QStringLiteral("Import clip file");
  chooser.caption = QStringLiteral("Select clip file name");
  const QStringList chosen = Prompter::current().choose(chooser);
  return chosen.isEmpty() ? QString() : chosen.front();
}

// Reads the file into a clip of the run time's own database first, so that a file the clip cannot take
// leaves the clip as it was.
bool replaceBytes(J::Clip& clip, Net::ReadStream* stream) {
  J::Clip read = J::Clip::create(nullptr, stream, J::Database::transient());
  // The size is asked only of a valid clip. A clip without bytes counts as a failure, so the
  // target never receives empty data from here.
  const bool holdsData = read.valid() && read.size() > 0;
  if (holdsData) {
    StreamHold bytes;
    *bytes.out() = read.data();
    clip.setData(bytes.get());
  }
  // The temporary clip goes on both outcomes, with data or without, but only after its bytes have
  // been handed to the target.
  if (read.valid()) read.destroy();
  return holdsData;
}

}  // namespace

ClipItem::ClipItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
ClipItem::ClipItem(const J::Object& object) : JObjectItemImpl(object) {}
ClipItem::~ClipItem() = default;

QString ClipItem::typeText() { return QStringLiteral("Clip"); }

// The builder gives out its icon as const while the row interface wants a mutable pointer. The
// pixmap still belongs to the builder, so callers must neither change nor delete it.
QPixmap* ClipItem::pixmap() { return const_cast<QPixmap*>(ClipBuilder::instance().pixmap()); }

J::Clip ClipItem::clip() { return J::Clip::cast(object()); }

Utils::Ref<RefHolder> ClipItem::contextMenu(QMenu* menu) {
  // Without a helper the menu stays untouched and the returned reference is empty.
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The helper's entries come first, and the separator is added only if there is something above
  // it to separate.
  if (!menu->isEmpty()) menu->addSeparator();
  const QString major = textOf(clip().majorType());
  // Clips of other major types, such as "application", get neither View nor Play, but still have
  // the entries below.
  if (major == QLatin1String("image") || major == QLatin1String("text")) {
    menu->addAction(QStringLiteral("View"), this, &ClipItem::onView);
  } else if (major == QLatin1String("audio")) {
    menu->addAction(QStringLiteral("Play"), this, &ClipItem::onPlay);
  }
  menu->addSeparator();
  helper()->addStandardMenuItems(menu, JObjectHelper::kRelocate, 0);
  // Only the two entries that alter the database depend on this; viewing and playing stay
  // available in a read-only file.
  const bool writable = !readOnly();
  menu->addAction(QStringLiteral("Delete"), this, &ClipItem::onDestroy)->setEnabled(writable);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Reimport"), this, &ClipItem::onReImport)->setEnabled(writable);
  return holder;
}

void ClipItem::onView() {
  const J::Clip shown = clip();
  const QString major = textOf(shown.majorType());
  if (major == QLatin1String("text")) {
    ClipTextDlgImpl viewer(shown, nullptr, "ClipTextDlgImpl", true, Qt::WindowFlags());
    Prompter::current().runForm(viewer);
    return;
  }
  if (major == QLatin1String("image")) {
    ClipImageDlgImpl viewer(shown, nullptr, "ClipImageDlgImpl", true, Qt::WindowFlags());
    // A viewer that failed to load has already told the user why in its constructor, so it is
    // dropped without a second message.
    if (viewer.loaded) Prompter::current().runForm(viewer);
    return;
  }
  tell(QStringLiteral("No viewer"),
       QStringLiteral("There is no viewer for mime type '%1'").arg(textOf(shown.mimeType())));
}

void ClipItem::onPlay() {
  AudioMgr* audio = getAudio();
  // Checked before the sample is built, so that a missing speaker set is reported without any
  // decoding work.
  if (!audio || !audio->speakerSet().valid()) {
    tell(QStringLiteral("Can't play"), QStringLiteral("There is no valid SpeakerSet - not playing audio clip"));
    return;
  }
  BusyMark busy;
  const J::Sample sample(clip());
  if (!sample.valid()) {
    tell(QStringLiteral("Can't play"), QStringLiteral("Invalid sample in clip - can't play it"));
    return;
  }
  // The sound that plays the sample is made in the transient database, not in the one that holds
  // the clip.
  J::SimpleSound sound = J::SimpleSound::create(nullptr, J::Database::transient());
  sound.setSample(sample);
  sound.play(false, true);
}

void ClipItem::onDestroy() {
  J::Clip doomed = clip();
  if (!doomed.valid()) return;
  const QString name = textOf(doomed.name());
  // The use check comes before the question, so the user is not asked to confirm a deletion that
  // would then be refused.
  const QString refusal = clipInUseText(doomed);
  if (!refusal.isEmpty()) {
    tell(QStringLiteral("Can't destroy clip"), refusal);
    return;
  }
  if (!confirmDeletion(name)) return;
  JData* tool = getJData();
  {
    BusyMark busy;
    if (tool) {
      // Both calls take the clip itself, so they have to run before destroy, while it still
      // exists.
      tool->markChanged(doomed);
      tool->onObjectLifetime(doomed, false);
    }
    doomed.destroy();
  }
  // Runs after the block above has closed, when the busy mark is gone and the clip is destroyed.
  if (Tree* tree = getTree()) tree->update();
}

void ClipItem::onReImport() {
  const QString path = chooseReimportFile();
  if (path.isEmpty()) return;
  J::Clip target = clip();
  const QByteArray file = path.toUtf8();
  StreamHold stream;
  int result = Import::read(file.constData(), stream.out());
  // With no importer for the extension, the file is read again as raw bytes under the MIME type
  // the clip already has. Other errors are not retried and fall through to the message.
  if (result == kImportNoImporter) {
    result = Import::read(file.constData(), static_cast<const char*>(target.mimeType()), stream.out());
  }
  if (result < 0) {
    tell(QStringLiteral("Can't open file"), QStringLiteral("Couldn't open file '%1'").arg(path));
    return;
  }
  BusyMark busy;
  // On failure the clip keeps its old bytes, and the return below skips marking it as changed.
  if (!replaceBytes(target, stream.get())) {
    tell(QStringLiteral("Couldn't create clip."),
         QStringLiteral("The imported clip has no data. Source data may have  been >64MB."));
    return;
  }
  if (JData* tool = getJData()) tool->markChanged(target);
}

}  // namespace JEditor
