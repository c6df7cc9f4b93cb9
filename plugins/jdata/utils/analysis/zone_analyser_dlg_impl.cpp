/*
 * Analyses one chosen zone or all of them and shows the result as an HTML report with links.
 * onAnalyseClicked() collects the zones, gives each an anchor, lets reportZone() append its
 * sections to the shared analysis_, and then moves the finished document to lastReport_ and the
 * browser. The anchors_ map lives only for that run and ties the contents list to the sections. A
 * clicked link either scrolls the browser or opens an object's properties, and saving writes
 * lastReport_ with its object links stripped.
 */
#include "analysis/zone_analyser_dlg_impl.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextBrowser>

#include <algorithm>
#include <set>

#include "analysis/za_progress_dlg.h"
#include "analysis/zone_analyser_icon.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "ui_zone_analyser_dlg.h"

namespace JEditor {

namespace {

// Destroyed when closed; a title bar with the system menu and the minimise and maximise buttons.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint;
// The rows of the lists of the heaviest meshes and effect sources.
constexpr size_t kHeaviestListed = 15;

// Leaves the body and html elements open; onAnalyseClicked() closes them after the report.
const QString kDocumentHead = QStringLiteral(
    "<html>\n<head>\n<title>Zone Analysis Report</title>\n<style type=\"text/css\"><!--\n"
    "body { font-family: sans-serif; }\nh1 { background: #E5E5E5; }\n--></style>\n</head>\n<body>\n");

const QString& left() { return ZoneReport::kLeft; }
const QString& right() { return ZoneReport::kRight; }

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QString sectionTitle(const J::Zone& zone) {
  return QStringLiteral("Analysis for \"%1\"").arg(ZoneReport::plainText(nameOf(zone)));
}

QString defaultAnchor(const J::Zone& zone) { return QStringLiteral("startZone_") + nameOf(zone); }

// Zones that share a name cannot share its anchor: each of them gets a numbered one that no other anchor takes.
std::map<J::Object, QString> anchorsOf(const std::vector<J::Zone>& zones) {
  // Names are counted first, because a zone's anchor depends on whether another zone shares its
  // name.
  std::map<QString, int> named;
  for (const J::Zone& zone : zones) ++named[nameOf(zone)];
  std::map<J::Object, QString> anchors;
  std::set<QString> taken;
  // Unique names claim their plain anchors before any number is given out, so that a numbered
  // anchor can avoid them. With zones "a", "a" and "a_1", the last takes startZone_a_1 here.
  for (const J::Zone& zone : zones) {
    if (named[nameOf(zone)] == 1) taken.insert(anchors[zone] = defaultAnchor(zone));
  }
  for (const J::Zone& zone : zones) {
    if (named[nameOf(zone)] == 1) continue;
    QString anchor;
    // The empty anchor forces the first round, and taken anchors are passed over. In the example
    // above the first "a" finds startZone_a_1 gone and gets startZone_a_2, the second gets
    // startZone_a_3.
    for (int number = 1; anchor.isEmpty() || taken.count(anchor); ++number) {
      anchor = QStringLiteral("%1_%2").arg(defaultAnchor(zone)).arg(number);
    }
    taken.insert(anchors[zone] = anchor);
  }
  return anchors;
}

}  // namespace

// Without the JData tool there is no analysis_ either, and the methods that need them test for
// that.
ZoneAnalyserDlgImpl::ZoneAnalyserDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags | kWindowFlags),
      form_(new Ui::ZoneAnalyserDlg),
      tool_(getJData()),
      analysis_(tool_ ? std::make_unique<ZoneAnalysis>(*tool_) : nullptr) {
  form_->setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ZoneAnalyserDlg"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  // Each dimension takes the larger value: a hint of 500 by 600 opens the window at 672 by 600.
  resize(minimumSizeHint().expandedTo(QSize(672, 502)));
  DlgHelpers::addHelp(this, form_->btnHelp_, "J_Data/zoneanalyserdlg.html");
  if (const QPixmap* icon = zoneAnalyserIcon()) setWindowIcon(QIcon(*icon));
  setUpZoneCombo();
  connect(form_->btnAnalyse_, &QPushButton::clicked, this, &ZoneAnalyserDlgImpl::onAnalyseClicked);
  connect(form_->btnSave_, &QPushButton::clicked, this, &ZoneAnalyserDlgImpl::onSaveClicked);
  // The browser would otherwise try to load a clicked link as a document; anchorClicked is still
  // emitted.
  form_->tbReport_->setOpenLinks(false);
  // Mouse events of a scroll area arrive at its viewport, so the filter has to sit there and not
  // on the browser.
  form_->tbReport_->viewport()->installEventFilter(this);
  connect(form_->tbReport_, &QTextBrowser::anchorClicked, this, &ZoneAnalyserDlgImpl::onAnchorActivated);
  // Covers a dialog that ends by accept or reject, which need not pass through the close that
  // WA_DeleteOnClose acts on. A second deferred deletion does no harm.
  connect(this, &QDialog::finished, this, [this] {
    finish();
    deleteLater();
  });
}

ZoneAnalyserDlgImpl::~ZoneAnalyserDlgImpl() {
  // Covers a dialog destroyed without finished, for instance along with its parent.
  finish();
  DlgHelpers::removeHelp(this);
  delete form_;
}

void ZoneAnalyserDlgImpl::finish() {
  // Both the finished handler and the destructor come here; the flag lets dialogClosed out once.
  if (closed_) return;
  closed_ = true;
  emit dialogClosed();
}

void ZoneAnalyserDlgImpl::setUpZoneCombo() {
  ClassCombo& combo = *form_->comboZone_;
  combo.setPropsButtonEnabled(true);
  combo.setNewButtonEnabled(false);
  // The null entry is a real choice: chosenZones() reads an invalid selection as all zones.
  combo.setAllowNull(true);
  combo.setNullText(QStringLiteral("<all>"));
  combo.setShowUnnamed(false);
  combo.hideBox();
  combo.setClassType(J::Zone::classType());
  connect(&combo, &ClassCombo::selectionChanged, this, &ZoneAnalyserDlgImpl::setWidgetStates);
}

void ZoneAnalyserDlgImpl::setWidgetStates() {}

std::vector<J::Zone> ZoneAnalyserDlgImpl::chosenZones() const {
  std::vector<J::Zone> zones;
  if (const J::Zone chosen = J::Zone::cast(form_->comboZone_->selection()); chosen.valid()) {
    zones.push_back(chosen);
    return zones;
  }
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
    const J::Zone zone = J::Zone::cast(at.current());
    // Internal zones are left out of "<all>" only; a zone picked by name is taken without this
    // test. tool_ can be used unchecked because onAnalyseClicked() returns earlier when analysis_,
    // and so the tool, is absent.
    if (zone.valid() && !tool_->isInternal(zone)) zones.push_back(zone);
  }
  std::sort(zones.begin(), zones.end(), [](const J::Zone& a, const J::Zone& b) {
    const int order = nameOf(a).compare(nameOf(b));
    // Zones of equal name fall back on the order of the objects, which settles who gets which
    // number in anchorsOf().
    return order != 0 ? order < 0 : a < b;
  });
  return zones;
}

// The old report goes first, so a run that finds no tool or no zones leaves both the browser and
// lastReport_ empty.
void ZoneAnalyserDlgImpl::onAnalyseClicked() {
  form_->tbReport_->clear();
  lastReport_.clear();
  if (!analysis_) return;
  analysis_->clearReport();
  const std::vector<J::Zone> zones = chosenZones();
  if (zones.empty()) return;
  // Must come before writeContents() and reportZone(), which both look their anchors up here and
  // so agree on them.
  anchors_ = anchorsOf(zones);
  if (zones.size() > 1) writeContents(zones);
  ZAProgressDlgImpl progress(this);
  progress.showProgress();
  progress.setZoneCount(unsigned(zones.size()));
  progress.setZoneIndex(0);
  progress.setCurrentZone(QString());
  for (size_t index = 0; index < zones.size(); ++index) {
    progress.setZoneIndex(unsigned(index));
    progress.setCurrentZone(nameOf(zones[index]));
    reportZone(zones[index], &progress);
    // Separators stand between zones only: three zones get two here, besides the one that ends the
    // contents list.
    if (index + 1 < zones.size()) analysis_->addSeparator();
  }
  // The text is taken out before clearReport() empties the analysis. The same string is shown and
  // later saved.
  lastReport_ = kDocumentHead + analysis_->report() + QStringLiteral("</body>\n</html>\n");
  analysis_->clearReport();
  anchors_.clear();
  form_->tbReport_->setHtml(lastReport_);
}

void ZoneAnalyserDlgImpl::writeContents(const std::vector<J::Zone>& zones) {
  analysis_->addHeading(QStringLiteral("Zones"), 1);
  for (const J::Zone& zone : zones) analysis_->addLine(ZoneReport::anchorLink(anchors_[zone], sectionTitle(zone)));
  analysis_->addSeparator();
}

void ZoneAnalyserDlgImpl::reportZone(const J::Zone& zone, ZAProgressDlgImpl* progress) {
  if (!analysis_) return;
  // A zone outside the current run has no entry and gets the anchor made from its name.
  const auto kept = anchors_.find(zone);
  const QString anchor = kept != anchors_.end() ? kept->second : defaultAnchor(zone);
  ZoneReport& out = *analysis_;
  out.addHeading(ZoneReport::anchor(anchor, sectionTitle(zone)), 1);
  out.addHeading(QStringLiteral("Detail"), 2);
  out.beginTable(1, 1, 1);
  out.addRow(ZoneReport::bold(QStringLiteral("Object")), ZoneReport::bold(QStringLiteral("Problem/Suggestion")),
             ZoneReport::bold(QStringLiteral("Detail")), left(), left(), left());
  ZoneStats stats;
  // Runs while the Detail table is open, so rows it adds land there. It also fills the stats,
  // which is why the four summaries follow it.
  analysis_->analyseZone(zone, stats, progress);
  out.endTable();
  writeSummary(stats);
  writeObjectCount(stats);
  writeHeaviestMeshes(stats);
  writeHeaviestFxSources(stats);
}

void ZoneAnalyserDlgImpl::writeSummary(const ZoneStats& stats) {
  using Format = QString (*)(uint64_t);
  const Format bytes = &ZoneReport::formatSize;
  const Format count = &ZoneReport::formatCount;
  // Plain digits for the numbers of meshes, in place of the formatting of formatCount(). A lambda
  // without captures converts to the function pointer.
  const Format number = [](uint64_t value) { return QString::number(value); };
  struct Line {
    const char* label;
    uint64_t value;
    Format format;
  };
  // The rows in the order they are printed. A null label makes an empty row that parts the groups,
  // and its null format is never called. Effects count two polygons for each particle, so 1500
  // peak particles give 3000 polygons.
  const Line lines[] = {
      {"Total Memory Size", stats.totalMemory, bytes},
      {"Total Disk Size", stats.totalDisk, bytes},
      {"Total Polys", stats.totalPolys, count},
      {"Total Unique Polys", stats.uniquePolys, count},
      {"Total Visible Polys", stats.visiblePolys, count},
      {"Total Unique Visible Polys", stats.uniqueVisiblePolys, count},
      {"Total Invisible Polys", stats.invisiblePolys, count},
      {"Total Unique Invisible Polys", stats.uniqueInvisiblePolys, count},
      {nullptr, 0, nullptr},
      {"Suspicious Meshes", stats.suspiciousMeshes, number},
      {"Total Suspicious Polys", stats.suspiciousPolys, count},
      {"Total Unique Suspicious Polys", stats.uniqueSuspiciousPolys, count},
      {"Suspicious Memory Size", stats.suspiciousMemory, bytes},
      {"Suspicious Disk Size", stats.suspiciousDisk, bytes},
      {nullptr, 0, nullptr},
      {"Instanceable Meshes", stats.instanceableMeshes, number},
      {"Instanceable Memory Size", stats.instanceableMemory, bytes},
      {"Instanceable Disk Size", stats.instanceableDisk, bytes},
      {"Instanceable Polys", stats.instanceablePolys, count},
      {nullptr, 0, nullptr},
      {"Additional High LOD Polys", stats.additionalHighLodPolys, count},
      {nullptr, 0, nullptr},
      {"Total Cluster transforms", stats.totalClusterTransforms, count},
      {"Unique Cluster transforms", stats.uniqueClusterTransforms, count},
      {nullptr, 0, nullptr},
      {"Peak FX Particles", stats.particles, count},
      {"Peak FX Polys", stats.particles * 2, count},
      {nullptr, 0, nullptr},
      {"Minimum Texture Memory", stats.minTextureMemory, bytes},
      {"Maximum Texture Memory", stats.maxTextureMemory, bytes},
  };
  ZoneReport& out = *analysis_;
  out.addHeading(QStringLiteral("Summary Statistics"), 2);
  out.beginTable(1, 1, 1);
  for (const Line& line : lines) {
    if (line.label)
      out.addRow(QString::fromLatin1(line.label), line.format(line.value), left(), left());
    else
      out.addRow(QString(), QString(), left(), left());
  }
  out.endTable();
}

void ZoneAnalyserDlgImpl::writeObjectCount(const ZoneStats& stats) {
  ZoneReport& out = *analysis_;
  out.addHeading(QStringLiteral("Object count"), 2);
  out.beginTable(1, 1, 1);
  out.addRow(ZoneReport::bold(QStringLiteral("Type")), ZoneReport::bold(QStringLiteral("# Unique")),
             ZoneReport::bold(QStringLiteral("# References")), left(), right(), right());
  QStringList rows;
  for (const auto& [classType, objects] : stats.references) {
    // A class type without a builder is still listed, under its raw type name.
    JObjectItemBuilder* builder = findObjectItemBuilder(classType);
    const QString label = builder ? builder->pluralLabel() : QStringLiteral("Unknown type: %1").arg(classType);
    uint64_t references = 0;
    // Two objects referenced three times and once count as 2 unique and 4 references.
    for (const auto& entry : objects) references += entry.second;
    QString row;
    out.addRow(ZoneReport::plainText(label), QString::number(objects.size()), QString::number(references), left(),
               right(), right(), &row);
    rows.append(row);
  }
  // Rows are held back as text and sorted before they are appended, so the table follows the rows'
  // text and not the order of stats.references.
  rows.sort();
  out.append(rows.join(QString()));
  out.endTable();
}

void ZoneAnalyserDlgImpl::writeHeaviestMeshes(const ZoneStats& stats) {
  ZoneReport& out = *analysis_;
  out.addHeading(QStringLiteral("Highest Polygon Mesh/Skin Objects"), 2);
  out.beginTable(1, 1, 1);
  out.addRow(ZoneReport::bold(QStringLiteral("Mesh/Skin")), ZoneReport::bold(QStringLiteral("# Polys")), left(),
             right());
  size_t listed = 0;
  // Takes the first 15 entries as they come and sorts nothing, so the heading holds only while the
  // container keeps the heaviest first. A shorter container simply ends the list.
  for (auto at = stats.meshesAndSkins.begin(); at != stats.meshesAndSkins.end() && listed < kHeaviestListed;
       ++at, ++listed) {
    out.addRow(ZoneReport::objectLink(at->object), ZoneReport::formatCount(at->count), left(), right());
  }
  out.endTable();
}

void ZoneAnalyserDlgImpl::writeHeaviestFxSources(const ZoneStats& stats) {
  ZoneReport& out = *analysis_;
  out.addHeading(QStringLiteral("Highest Polygon FX Particle Generators"), 2);
  out.beginTable(1, 1, 1);
  out.addRow(ZoneReport::bold(QStringLiteral("FxSource")), ZoneReport::bold(QStringLiteral("# Particles")),
             ZoneReport::bold(QStringLiteral("# Polys")), left(), right(), right());
  size_t listed = 0;
  // Relies on the container's order just as the mesh list does. The last column doubles the
  // particles: 400 make 800 polygons.
  for (auto at = stats.fxSources.begin(); at != stats.fxSources.end() && listed < kHeaviestListed; ++at, ++listed) {
    out.addRow(ZoneReport::objectLink(at->object), ZoneReport::formatCount(at->count),
               ZoneReport::formatCount(at->count * 2), left(), right(), right());
  }
  out.endTable();
}

bool ZoneAnalyserDlgImpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_->tbReport_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The filter runs before the browser handles the release, so the href is ready when
    // anchorClicked arrives. A release away from any link stores an empty string, which drops an
    // earlier href. The event itself is passed on.
    pressedHref_ = form_->tbReport_->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  return QDialog::eventFilter(watched, event);
}

// The browser hands on a URL, which changes what it holds (a lower-cased host, a character dropped); the
// document's own href is taken instead: the one under the mouse, or for a key the one the cursor selects.
void ZoneAnalyserDlgImpl::onAnchorActivated() {
  QString href = pressedHref_;
  // Cleared at once, so that a link later activated by key is not mistaken for the one last
  // clicked.
  pressedHref_.clear();
  if (href.isEmpty()) href = form_->tbReport_->textCursor().charFormat().anchorHref();
  if (!href.isEmpty()) onLinkClicked(href);
}

void ZoneAnalyserDlgImpl::onLinkClicked(const QString& link) {
  // Two kinds of link are followed and others are ignored. An object link holds a concept after
  // its prefix; "#startZone_hall" scrolls to the anchor "startZone_hall".
  if (link.startsWith(ZoneReport::kObjectLinkPrefix)) {
    const J::Concept concept(link.mid(ZoneReport::kObjectLinkPrefix.size()).toUtf8().constData());
    // The object is looked up at the click, not when the report was made, so a link that no longer
    // resolves opens nothing.
    const J::Object object = concept.valid() ? concept.object() : J::Object();
    if (object.valid() && tool_) tool_->showProperties(object, this, false);
  } else if (link.startsWith(QLatin1Char('#'))) {
    form_->tbReport_->scrollToAnchor(link.mid(1));
  }
}

void ZoneAnalyserDlgImpl::onSaveClicked() {
  const QString fileName = askSaveName();
  // The question comes after askSaveName() has added the extension, so it is asked about the file
  // that will really be written.
  if (fileName.isEmpty() || !mayOverwrite(fileName)) return;
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
  // before that keeps the old report.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    Prompter::information(this, QStringLiteral("Failed to open file"),
                          QStringLiteral("Could not open file '%1' for writing").arg(fileName));
    return;
  }
  // Object links work only through onLinkClicked() in this window, so the saved page goes without
  // them.
  const QByteArray bytes = stripObjectLinks(lastReport_).toUtf8();
  // A failed flush does not fail the commit by itself: a full disk would leave a cut report in place.
  if (file.write(bytes) != bytes.size() || !file.flush()) file.cancelWriting();
  // Also catches the failed write above, because commit() returns false after cancelWriting().
  if (!file.commit()) {
    Prompter::information(this, QStringLiteral("Failed to write file"),
                          QStringLiteral("Could not write the report to '%1'; the file is left as it was").arg(fileName));
    return;
  }
  Prompter::information(this, QStringLiteral("Written report"),
                        QStringLiteral("Report written to '%1'").arg(fileName));
}

QString ZoneAnalyserDlgImpl::askSaveName() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::SaveFile;
  chooser.parent = this;
  chooser.filter = QStringLiteral("HTML files (*.html)");
  chooser.name = QStringLiteral("SaveName");
  chooser.caption = QStringLiteral("Filename for report output");
  const QStringList names = Prompter::current().choose(chooser);
  // A cancelled choice becomes an empty name, on which onSaveClicked() stops without a message.
  if (names.isEmpty() || names.first().isEmpty()) return QString();
  const QString extension = QStringLiteral(".%1").arg(QStringLiteral("html"));
  const QString& name = names.first();
  // The test ignores case: "report.HTML" stays as it is, while "report.txt" becomes
  // "report.txt.html".
  return name.toLower().endsWith(extension.toLower()) ? name : name + extension;
}

bool ZoneAnalyserDlgImpl::mayOverwrite(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return true;
  // The values are positions in question.buttons, so the two orders must change together.
  enum { Yes, No };
  Prompter::Message question;
  question.kind = Prompter::Kind::Information;
  question.parent = this;
  question.caption = QStringLiteral("Overwrite file ?");
  question.text = QStringLiteral("File %1 exists. Overwrite it ?").arg(fileName);
  question.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  question.defaultButton = No;
  // Escape counts as No, so dismissing the question keeps the existing file.
  question.escapeButton = No;
  return Prompter::current().message(question) == Yes;
}

}  // namespace JEditor
