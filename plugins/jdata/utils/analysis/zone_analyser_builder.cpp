/*
 * Offers the zone analyser to the editor as a tool with one window. postStart() hooks it to the
 * file events: a completed open brings it to enableWhileAZoneIsOpen(), and the start of a close
 * calls clear(). createDialog() makes the window and listens for its dialogClosed signal, which
 * leads to windowClosed().
 */
#include "analysis/zone_analyser_builder.h"

#include "analysis/zone_analyser_dlg_impl.h"
#include "analysis/zone_analyser_icon.h"
#include "common/class_icon.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// The off-state's magnifying glass, lit.
const char* const kZoneAnalyserOnXpm[] = {
    "16 16 4 1",        "  c None",         ". c #202020",      "+ c #5FBF2F",      "@ c #FFEF7F",
    "                ", " .........      ", " .+++++++.      ", " .+ .... ..     ", " .+.@@@@.  .    ",
    " .+.@@@@@. .    ", " .+.@@@@@. .    ", " .+.@@@@@.+.    ", " .+ .@@@. +.    ", " .++ ... ++.    ",
    " .........  ..  ", "             .. ", "              ..", "               .", "                ",
    "                ",
};

ClassIcon theOnIcon(kZoneAnalyserOnXpm);

}  // namespace

ZoneAnalyserBuilder::ZoneAnalyserBuilder() { registerWithEditor(this); }

ZoneAnalyserBuilder::~ZoneAnalyserBuilder() = default;

ZoneAnalyserDlgImpl* ZoneAnalyserBuilder::dialog() const {
  // The cast relies on createDialog() making no other type of window; a null pointer stays null.
  return static_cast<ZoneAnalyserDlgImpl*>(openDialog());
}

QString ZoneAnalyserBuilder::name() { return QStringLiteral("vesk/j_data/zoneanalyser"); }

void ZoneAnalyserBuilder::postStart() {
  Manager* manager = Manager::instance();
  // Without a manager the conditional yields an empty reference, and the connection is skipped.
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeStarted, this, &ZoneAnalyserBuilder::clear);
  }
  if (JData* tool = getJData()) {
    connect(tool, &JData::jFileOpenCompleted, this, &ZoneAnalyserBuilder::onJFileOpenCompleted);
  }
}

QString ZoneAnalyserBuilder::text() { return QStringLiteral("Zone Analyser"); }
QString ZoneAnalyserBuilder::menuText() { return QStringLiteral("Zone Analyser"); }
QString ZoneAnalyserBuilder::toolTip() { return QStringLiteral("Analyse Zone efficiency"); }
// The manager only reads the icons.
QPixmap* ZoneAnalyserBuilder::pixmap() { return const_cast<QPixmap*>(zoneAnalyserIcon()); }
// The tool starts disabled and has its state set when a file has finished opening.
bool ZoneAnalyserBuilder::initiallyEnabled() { return false; }
QPixmap* ZoneAnalyserBuilder::onPixmap() { return const_cast<QPixmap*>(theOnIcon.pixmap()); }

QDialog* ZoneAnalyserBuilder::createDialog(QWidget* parent) {
  auto* dialog = new ZoneAnalyserDlgImpl(parent, "ZoneAnalyserDlgImpl");
  // The dialog deletes itself once closed, so the builder has to hear of it here to give up its
  // hold on the window. The dialog emits the signal once at most, however it goes away.
  connect(dialog, &ZoneAnalyserDlgImpl::dialogClosed, this, &ZoneAnalyserBuilder::onZoneAnalyserDlgClosed);
  return dialog;
}

void ZoneAnalyserBuilder::onJFileOpenCompleted() { enableWhileAZoneIsOpen(); }

void ZoneAnalyserBuilder::onZoneAnalyserDlgClosed() { windowClosed(); }

}  // namespace JEditor
