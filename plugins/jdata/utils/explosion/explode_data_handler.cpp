/*
 * Keeps the list of explosions and a map from each explosion to its open non-modal dialog. Changes
 * to a listed explosion arrive at onExplosionChanged, which marks the project changed and
 * refreshes the tree. Loading goes through addExplosion alone and so does not mark the project by
 * itself, while creating and removing do. Dialogs leave the map when they report their closing,
 * and the file manager's save signals are passed on to those still in it.
 */
#include "explosion/explode_data_handler.h"

#include "explosion/explosion_dlg_impl.h"
#include "jemanager/plugin_tool.h"
#include "log_category.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// The key is the fixed word followed by the index, so index 3 gives "ExplosionData3"; read and
// write both depend on it.
QByteArray explosionDataKey(unsigned int index) {
  return QStringLiteral("%1%2").arg(QStringLiteral("ExplosionData")).arg(index).toLatin1();
}

}  // namespace

ExplodeDataHandler::ExplodeDataHandler() { registerWithEditor(this); }

ExplodeDataHandler::~ExplodeDataHandler() = default;

QString ExplodeDataHandler::name() { return QString::fromLatin1(kBlockName); }

void ExplodeDataHandler::postStart() {
  const Utils::Ref<FileManager> files = editorFileManager();
  if (!files) return;
  connect(files.get(), &FileManager::saveUnplugData, this, &ExplodeDataHandler::unplug);
  connect(files.get(), &FileManager::saveReplugData, this, &ExplodeDataHandler::replug);
}

Utils::Ref<Explosion> ExplodeDataHandler::createExplosion() {
  Utils::Ref<Explosion> explosion(new Explosion);
  addExplosion(explosion);
  onExplosionChanged();
  return explosion;
}

void ExplodeDataHandler::addExplosion(const Utils::Ref<Explosion>& explosion) {
  if (!explosion) return;
  explosions_.add(explosion);
  connect(explosion.get(), &Explosion::changed, this, &ExplodeDataHandler::onExplosionChanged);
}

void ExplodeDataHandler::removeExplosion(Explosion* explosion) {
  if (!explosion) return;
  // Closing drops the dialog entry's reference, but the list still holds its own, so the pointer
  // stays usable in the search below.
  closeProperties(explosion);
  for (unsigned int index = 0; index < explosions_.count(); ++index) {
    if (explosions_[index].get() != explosion) continue;
    // Disconnected while the list still holds the explosion, since removing it may release the
    // last reference.
    disconnect(explosion, nullptr, this, nullptr);
    explosions_.removeAtOrdered(index);
    break;
  }
  onExplosionChanged();
}

void ExplodeDataHandler::showProperties(Explosion* explosion, bool readOnly, bool modal) {
  if (!explosion) return;
  if (!modal) {
    if (ExplosionDlgImpl* open = dialogOf(explosion)) {
      open->raise();
      open->show();
      open->showNormal();
      return;
    }
  }
  const Utils::Ref<UIManager> ui = editorUIManager();
  auto* dialog =
      new ExplosionDlgImpl(explosion, readOnly, ui ? ui->dialogParent() : nullptr, "ExplosionDlg", modal);
  if (ui) ui->placeOnDialogScreen(dialog);
  // A modal dialog runs to its end here and never enters dialogs_, so dialogOf does not find it
  // and the save signals are not passed to it.
  if (modal) {
    dialog->exec();
    delete dialog;
    return;
  }
  dialog->show();
  connect(dialog, &ExplosionDlgImpl::dialogClosed, this, &ExplodeDataHandler::onExplosionPropsClosed);
  // The entry holds a reference of its own, so the explosion outlives its dialog's entry and its
  // address, the map's key, cannot be reused meanwhile.
  dialogs_[explosion] = OpenDialog{Utils::Ref<Explosion>(explosion), dialog};
}

ExplosionDlgImpl* ExplodeDataHandler::dialogOf(Explosion* explosion) const {
  const auto found = dialogs_.find(explosion);
  return found == dialogs_.end() ? nullptr : found->second.dialog.data();
}

void ExplodeDataHandler::closeProperties(Explosion* explosion) {
  if (ExplosionDlgImpl* dialog = dialogOf(explosion)) dialog->close();
}

void ExplodeDataHandler::closeAllProperties() {
  while (!dialogs_.empty()) {
    Explosion* first = dialogs_.begin()->first;
    // Closing reports dialogClosed, which forgets the entry; one whose dialog is gone is forgotten here.
    closeProperties(first);
    // Erasing by key does nothing if the closing already removed the entry. It also makes the map
    // shrink on every pass, so the loop ends.
    dialogs_.erase(first);
  }
}

void ExplodeDataHandler::read(const Utils::Ref<PropertyBag>& data) {
  unsigned int declared = 0;
  if (!data || !data->getUInt("NumExplosions", declared) || declared == 0) return;
  const unsigned int entries = entriesOf(data);
  unsigned int missing = 0;
  for (unsigned int index = 0; index < declared; ++index) {
    Utils::Ref<PropertyBag> bag;
    if (data->getBag(explosionDataKey(index).constData(), bag)) {
      addExplosion(Utils::Ref<Explosion>(new Explosion(bag)));
      continue;
    }
    JEJDATA_WARNING("Explosion data not found for explosion '%u'", index);
    // A gap is skipped, but the number of gaps is limited, so a huge declared count cannot keep
    // the loop running. If entriesOf gives 4 and only bags 0 to 2 exist, indices 3 to 6 are
    // missing and reading stops at 6.
    if (++missing >= entries) {
      JEJDATA_WARNING("Explosion count %u exceeds the data stored: reading stopped at explosion '%u'", declared,
                      index);
      return;
    }
  }
}

Utils::Ref<PropertyBag> ExplodeDataHandler::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt("NumExplosions", explosions_.count());
  // Indices are given anew from 0 in list order, so gaps skipped while reading are gone after the
  // next save.
  for (unsigned int index = 0; index < explosions_.count(); ++index) {
    bag->setBag(explosionDataKey(index).constData(), explosions_[index]->write());
  }
  return bag;
}

void ExplodeDataHandler::clear() {
  closeAllProperties();
  for (unsigned int index = 0; index < explosions_.count(); ++index) {
    // Disconnected before stop(), so a change reported while stopping does not mark the closing
    // project as changed.
    disconnect(explosions_[index].get(), nullptr, this, nullptr);
    explosions_[index]->stop();
  }
  explosions_.sizeTo(0);
}

void ExplodeDataHandler::onExplosionChanged() {
  if (const Utils::Ref<FileManager> files = editorFileManager()) files->setProjectChanged();
  refreshTree();
}

void ExplodeDataHandler::onExplosionPropsClosed(Explosion* explosion) { dialogs_.erase(explosion); }

void ExplodeDataHandler::unplug() {
  for (const auto& open : dialogs_) {
    // The pointer is null if the dialog was deleted while its entry remained.
    if (open.second.dialog) open.second.dialog->unplug();
  }
}

void ExplodeDataHandler::replug() {
  for (const auto& open : dialogs_) {
    if (open.second.dialog) open.second.dialog->replug();
  }
}

}  // namespace JEditor
