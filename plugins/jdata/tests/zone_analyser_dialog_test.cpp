// The zone analyser's window: the report of each case of zones (one, three sorted, an internal one left out, more than
// fifteen meshes, none with problems, no zone at all, two of one name) as Analyse writes it; Save... with its
// extension, its overwrite question, a folder that is missing and a disk that fills; and the report's links,
// clicked in the browser: an object's opens its properties dialog whatever its name holds (its concept's label
// always holds a "$"), an anchor's
// scrolls, a deleted object's does nothing.
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include <functional>

#include "analysis/zone_analyser_dlg_impl.h"
#include "dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_file_item.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"

namespace JDataTest {
namespace {

using JEditor::ZoneAnalyserDlgImpl;

// A visible mesh of that many triangles over three corners.
J::Mesh meshOf(const char* name, unsigned int triangles, const J::Database& database) {
  // The triangles all reuse the same three wedges, so the polygon count can be chosen freely while
  // the mesh keeps three vertices. They get an invalid shader, which means none.
  J::Mesh mesh = J::Mesh::create(name, database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  unsigned int corners[3];
  const Maths::Vec3<float> points[3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  for (int c = 0; c < 3; ++c) {
    corners[c] = wedges.add(vertices.add(points[c]), Maths::Color4b(255, 255, 255, 255),
                            Maths::Vec3<float>(0.0f, 0.0f, 1.0f), Maths::Vec2<float>(0.0f, 0.0f));
  }
  J::TriangleIterator faces = mesh.triangles();
  for (unsigned int i = 0; i < triangles; ++i) faces.add(corners[0], corners[1], corners[2], J::Shader());
  mesh.setVisible(true);
  return mesh;
}

// The instance has no name, hangs directly below the zone's root and goes into the zone's own
// database, so the helper works for zones of either database.
void placeIn(const J::Zone& zone, const J::Geom& geom) {
  J::Instance::create(nullptr, geom, zone.root(), zone.database());
}

// Finds a widget by type and object name. It returns null when the form has none, and most callers
// use the result directly, so the names must match the form's.
template <class Widget>
Widget* child(QWidget& dialog, const char* name) {
  return dialog.findChild<Widget*>(QString::fromUtf8(name));
}

int occurrences(const QString& text, const QString& what) { return int(text.count(what)); }

// The texts of the anchors a report's contents list links, in order.
QStringList contentsOf(const QString& report) {
  // The pattern takes in the closing tag and the line break, so a section heading, which has a
  // name instead of a href, does not count as an entry of the contents.
  static const QRegularExpression entry(QStringLiteral("<a href=\"#([^\"]*)\">Analysis for \"[^<]*\"</a><br>"));
  QStringList anchors;
  for (auto match = entry.globalMatch(report); match.hasNext();) anchors.append(match.next().captured(1));
  return anchors;
}

// Joins a section's visible name and its anchor as name@anchor, for example "hall@startZone_hall".
// Both are needed because zones of the same name differ in the anchor alone.
QStringList sectionsOf(const QString& report) {
  static const QRegularExpression heading(QStringLiteral("<H1><a name=\"([^\"]*)\">Analysis for \"([^<]*)\"</a></H1>"));
  QStringList sections;
  for (auto match = heading.globalMatch(report); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    sections.append(found.captured(2) + "@" + found.captured(1));
  }
  return sections;
}

// The rows of the table under the heading, header row included.
int rowsUnder(const QString& report, const QString& heading, int section = 0) {
  // Starting at -1 makes the first search begin at position 0. The rows are counted from the
  // heading to the end of the next table; a result of 1 is a table with just its header, and -1
  // means that the heading is missing.
  int at = -1;
  for (int i = 0; i <= section; ++i) at = report.indexOf("<H2>" + heading + "</H2>", at + 1);
  if (at < 0) return -1;
  const int end = report.indexOf("</table>", at);
  return occurrences(report.mid(at, end - at), "<tr>");
}

// Owns the window under test and reaches its widgets by name, so the tests press the same buttons
// as a user. The helpers other than openWindow need the window to be open.
class ZoneAnalyserWindow : public DialogTest {
 protected:
  ZoneAnalyserDlgImpl* openWindow() {
    dialog_ = new ZoneAnalyserDlgImpl(nullptr, "ZoneAnalyserDlgImpl");
    dialog_->show();
    return dialog_;
  }
  void TearDown() override {
    // The window deletes itself when closed, and the guarded pointer is then null, which makes
    // this delete harmless. It runs before the base class takes down what the window works on.
    delete dialog_.data();
    DialogTest::TearDown();
  }
  // An invalid object chooses all zones, which is what the report cases below rely on.
  void choose(const J::Object& zone) { child<ClassCombo>(*dialog_, "comboZone_")->setSelection(zone); }
  void analyse() { child<QPushButton>(*dialog_, "btnAnalyse_")->click(); }
  QTextBrowser& browser() { return *child<QTextBrowser>(*dialog_, "tbReport_"); }
  // Counts the progress windows among the questions the prompter recorded; each match adds 1.
  int progressWindows() const {
    int shown = 0;
    for (const auto& question : prompter_->questions()) shown += question.text == "ZAProgressDlgImpl";
    return shown;
  }

  QPointer<ZoneAnalyserDlgImpl> dialog_;
};

// Each case builds its zones in the base database and chooses what to analyse.
struct ReportCase {
  const char* name;
  // Given the project's two databases.
  std::function<J::Object(const J::Database&, const J::Database&)> build;
  // The anchors in the list of contents. It is empty for a report of one zone, which has no such
  // list.
  QStringList contents;
  QStringList sections;
  // One rule after the contents and one between neighbouring sections: three zones give 1 + 2 = 3,
  // a single zone gives 0.
  int separators;
  // The rows of the first section's tables: "Detail" and "Highest Polygon Mesh/Skin Objects", header included.
  int detailRows;
  // The table lists at most fifteen meshes, so sixteen of them still give 15 + 1 = 16 rows.
  int meshRows;
  // Link texts that the report holds exactly once.
  QStringList once = {};
};

// The test framework calls this to print a parameter, so a failure shows the case's name instead
// of raw bytes.
void PrintTo(const ReportCase& reportCase, std::ostream* out) { *out << reportCase.name; }

// The build functions return an invalid object, so every case analyses all zones. A row count of 1
// stands for an empty table with its header, and -1 for a report that was not written at all.
const ReportCase kReportCases[] = {
    {"OneZone",
     [](const J::Database& db, const J::Database&) {
       placeIn(J::Zone::create("hall", db), meshOf("table", 12, db));
       return J::Object();
     },
     {}, {"hall@startZone_hall"}, 0, 1, 2},
    {"ThreeZonesSorted",
     [](const J::Database& db, const J::Database&) {
       // Created out of order on purpose: the expected sections are in alphabetical order.
       for (const char* name : {"pantry", "attic", "cellar"}) J::Zone::create(name, db);
       return J::Object();
     },
     {"startZone_attic", "startZone_cellar", "startZone_pantry"},
     {"attic@startZone_attic", "cellar@startZone_cellar", "pantry@startZone_pantry"}, 3, 1, 1},
    {"InternalLeftOutOfAll",
     [](const J::Database& db, const J::Database&) {
       // The leading underscores make this an internal zone, which is left out when all are
       // analysed. One zone remains, and so the report has no contents either.
       J::Zone::create("__work", db);
       J::Zone::create("yard", db);
       return J::Object();
     },
     {}, {"yard@startZone_yard"}, 0, 1, 1},
    {"SixteenMeshesListFifteen",
     [](const J::Database& db, const J::Database&) {
       const J::Zone zone = J::Zone::create("warehouse", db);
       // The meshes have 1 to 16 triangles, so no two tie for a place among the fifteen listed.
       for (unsigned int i = 1; i <= 16; ++i) placeIn(zone, meshOf(("crate" + std::to_string(i)).c_str(), i, db));
       return J::Object();
     },
     {}, {"warehouse@startZone_warehouse"}, 0, 1, 16},
    {"AProblemIsARow",
     [](const J::Database& db, const J::Database&) {
       const J::Zone zone = J::Zone::create("vault", db);
       J::Mesh ghost = meshOf("ghost", 3, db);
       // A mesh that can be neither seen nor hit is reported as a problem and adds the second row
       // to "Detail". It still counts among the meshes, hence two rows there as well.
       ghost.setVisible(false);
       ghost.setIntersectable(false);
       placeIn(zone, ghost);
       return J::Object();
     },
     {}, {"vault@startZone_vault"}, 0, 2, 2},
    {"NoZone", [](const J::Database&, const J::Database&) { return J::Object(); }, {}, {}, 0, -1, -1},
    {"TwoZonesOfOneNameEachOnce",
     [](const J::Database& db, const J::Database& other) {
       // The two zones share a name and live in different databases, each with a mesh of its own.
       // If one zone were analysed twice, its mesh would be listed twice and the other's not at
       // all, which the last field checks.
       placeIn(J::Zone::create("twin", db), meshOf("left", 5, db));
       placeIn(J::Zone::create("twin", other), meshOf("right", 7, other));
       // This zone already owns the anchor startZone_twin_1, so the numbers given to the two twins
       // have to skip 1 and become 2 and 3.
       J::Zone::create("twin_1", db);
       return J::Object();
     },
     {"startZone_twin_2", "startZone_twin_3", "startZone_twin_1"},
     {"twin@startZone_twin_2", "twin@startZone_twin_3", "twin_1@startZone_twin_1"}, 3, 1, 2,
     {"Mesh:left", "Mesh:right"}},
};

// A project of two copies of the base database.
class ZoneAnalyserOnBase : public ZoneAnalyserWindow {
 protected:
  QString pluginsPath() const override { return QString(JEPLUGJDATA_FOLDER); }
  // Loads two copies of the base database into one project, so that a test can have zones of the
  // same name. The project lists report.j first, which makes item 0 the one for database_ and item
  // 1 the one for other_.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ZoneAnalyserWindow::SetUp());
    copyBuiltDatabase("base.j", "report.j");
    copyBuiltDatabase("base.j", "other.j");
    openProject(writeProject("report.jep", {path("report.j"), path("other.j")}));
    ASSERT_EQ(handler().itemCount(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
      // The databases are taken from the project's own items, so the zones are created in the ones
      // the window will analyse.
      auto* item = dynamic_cast<JEditor::JFileItem*>(handler().item(i).get());
      ASSERT_TRUE(item);
      (i == 0 ? database_ : other_) = item->database();
    }
  }

  J::Database database_;
  J::Database other_;
};

class ZoneAnalyserReport : public ZoneAnalyserOnBase, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ZoneAnalyserReport, AnalyseWritesASectionPerZoneAfterTheContentsOfSeveral) {
  // The zones are built before the window opens, so they are there when its chooser is filled.
  const J::Object chosen = GetParam().build(database_, other_);
  openWindow();
  choose(chosen);
  analyse();
  const QString report = dialog_->lastReport();
  const ReportCase& expected = GetParam();
  EXPECT_EQ(contentsOf(report), expected.contents);
  EXPECT_EQ(sectionsOf(report), expected.sections);
  EXPECT_EQ(occurrences(report, "<H1>Zones</H1>"), expected.contents.isEmpty() ? 0 : 1);
  EXPECT_EQ(occurrences(report, "<p></p><hr/>"), expected.separators) << "one after the contents, one between sections";
  EXPECT_EQ(rowsUnder(report, "Detail"), expected.detailRows);
  EXPECT_EQ(rowsUnder(report, "Highest Polygon Mesh/Skin Objects"), expected.meshRows);
  // With no zone to analyse there is no progress window and the browser stays empty.
  EXPECT_EQ(progressWindows(), expected.sections.isEmpty() ? 0 : 1);
  EXPECT_EQ(browser().toPlainText().isEmpty(), expected.sections.isEmpty());
  EXPECT_TRUE(dialog_->report().isEmpty()) << "the report under construction is cleared";
  for (const QString& text : expected.once) {
    // With the object links stripped, the label is followed directly by the end of its cell, and
    // that makes the text countable.
    EXPECT_EQ(occurrences(ZoneAnalyserDlgImpl::stripObjectLinks(report), text + "</td>"), 1) << text;
  }
  // The rest looks at the frame and the fixed tables of a written report, which the case without
  // zones does not have.
  if (expected.sections.isEmpty()) return;
  EXPECT_TRUE(report.startsWith("<html>\n<head>\n<title>Zone Analysis Report</title>\n"));
  EXPECT_TRUE(report.endsWith("</body>\n</html>\n"));
  EXPECT_EQ(occurrences(report, "<H2>Summary Statistics</H2>"), expected.sections.size());
  EXPECT_EQ(rowsUnder(report, "Summary Statistics"), 30);
  EXPECT_EQ(rowsUnder(report, "Highest Polygon FX Particle Generators"), 1);
  EXPECT_EQ(browser().document()->metaInformation(QTextDocument::DocumentTitle), "Zone Analysis Report");
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneAnalyserReport, ::testing::ValuesIn(kReportCases),
                         [](const auto& named) { return std::string(named.param.name); });

// Crate i has i times 100 triangles and crate16 is placed twice. The distinct meshes add up to 136
// * 100 = 13600, and the second crate16 brings 1600 more, so the total is 15.2k.
TEST_F(ZoneAnalyserOnBase, TheHeaviestMeshesComeFirstAndObjectsAreCountedByTheirPluralLabels) {
  const J::Zone zone = J::Zone::create("warehouse", database_);
  for (unsigned int i = 1; i <= 16; ++i) placeIn(zone, meshOf(("crate" + std::to_string(i)).c_str(), i * 100, database_));
  placeIn(zone, J::Mesh::find("crate16"));
  openWindow();
  analyse();
  const QString report = ZoneAnalyserDlgImpl::stripObjectLinks(dialog_->lastReport());
  const int heaviest = report.indexOf("<H2>Highest Polygon Mesh/Skin Objects</H2>");
  EXPECT_LT(report.indexOf("Mesh:crate16", heaviest), report.indexOf("Mesh:crate15", heaviest));
  // The end of the cell is part of the search text because "Mesh:crate1" alone would also match
  // crate10 to crate16.
  EXPECT_EQ(report.indexOf("Mesh:crate1</td>", heaviest), -1) << "the lightest is the sixteenth";
  EXPECT_NE(report.indexOf("<td align=\"right\">1.6k</td>", heaviest), -1);
  EXPECT_NE(report.indexOf("<td align=\"left\">Total Polys</td>\n<td align=\"left\">15.2k</td>"), -1)
      << "crate16 twice";
  // The table gives 16 different meshes and 17 placed ones, since crate16 counts twice in the
  // second number.
  EXPECT_NE(report.indexOf("<td align=\"left\">Meshes</td>\n<td align=\"right\">16</td>\n<td align=\"right\">17</td>"), -1);
  const int groups = report.indexOf("<td align=\"left\">Groups</td>");
  const int instances = report.indexOf("<td align=\"left\">Instances</td>");
  EXPECT_NE(groups, -1);
  EXPECT_LT(groups, instances) << "rows sorted by label";
}

class ZoneAnalyserOnSample : public ZoneAnalyserWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ZoneAnalyserWindow::SetUp());
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    openWindow();
  }
  // The file name is queued before the click, because the prompter answers the file dialog while
  // the click is still being handled. Returns the last message shown, whether success or failure.
  QString saveAs(const QString& name) {
    prompter_->answerNames({name});
    child<QPushButton>(*dialog_, "btnSave_")->click();
    return lastMessage();
  }
  // The text of the browser as the user sees it, clicked.
  void clickText(const QString& text) {
    QTextCursor found = browser().document()->find(text);
    ASSERT_FALSE(found.isNull()) << text;
    QTextCursor middle(browser().document());
    // The click goes to the middle of the text, well inside the link. The view is scrolled before
    // the rectangle is taken, as cursorRect is relative to the visible part; the first occurrence
    // in the document is the one clicked.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    browser().setTextCursor(middle);
    browser().ensureCursorVisible();
    const QRect place = browser().cursorRect(middle);
    QTest::mouseClick(browser().viewport(), Qt::LeftButton, {}, place.center());
  }

  J::Database database_;
};

TEST_F(ZoneAnalyserOnSample, TheWindowIsTheFormWithItsZoneChooser) {
  EXPECT_EQ(dialog_->windowTitle(), "Zone Analyser");
  EXPECT_FALSE(dialog_->isModal());
  EXPECT_TRUE(dialog_->testAttribute(Qt::WA_DeleteOnClose));
  // The flags are masked first, so others that the platform may add do not matter.
  EXPECT_EQ(dialog_->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint),
            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                Qt::CustomizeWindowHint);
  EXPECT_GE(dialog_->width(), 672);
  EXPECT_EQ(child<QLabel>(*dialog_, "TextLabel1")->text(), "Zone:");
  QStringList entries;
  auto* combo = child<ClassCombo>(*dialog_, "comboZone_")->findChild<QComboBox*>();
  ASSERT_TRUE(combo);
  for (int i = 0; i < combo->count(); ++i) entries.append(combo->itemText(i));
  EXPECT_TRUE(entries.contains("<all>"));
  EXPECT_TRUE(entries.contains("hall"));
  EXPECT_TRUE(entries.contains("garden"));
  QSignalSpy closed(dialog_.data(), &ZoneAnalyserDlgImpl::dialogClosed);
  child<QPushButton>(*dialog_, "btnClose_")->click();
  // Deletion on close is deferred, so events have to be processed before the guarded pointer turns
  // null.
  settle();
  EXPECT_TRUE(dialog_.isNull()) << "deleted when closed";
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(ZoneAnalyserOnSample, SaveWritesTheReportWithoutObjectLinks) {
  analyse();
  const QString expected = ZoneAnalyserDlgImpl::stripObjectLinks(dialog_->lastReport());
  // Makes sure there are object links to strip; otherwise the check on the saved file would prove
  // nothing.
  ASSERT_TRUE(dialog_->lastReport().contains("jobject://"));
  EXPECT_EQ(saveAs(path("report")), "Written report / Report written to '" + path("report.html") + "'");
  // The last question is the "Written report" box, so the file dialog is the one before it.
  EXPECT_EQ(prompter_->questions().at(prompter_->questions().size() - 2).caption, "Filename for report output");
  const QString saved = QString::fromUtf8(bytesOf(path("report.html")));
  EXPECT_EQ(saved, expected);
  EXPECT_FALSE(saved.contains("jobject://"));
  EXPECT_TRUE(saved.contains("<a name=\"startZone_hall\">"));
  EXPECT_TRUE(saved.contains("<a href=\"#startZone_hall\">"));

  // An extension in capitals is accepted as it is, and no second ".html" is added.
  EXPECT_EQ(saveAs(path("Upper.HTML")), "Written report / Report written to '" + path("Upper.HTML") + "'");
  EXPECT_TRUE(QFileInfo::exists(path("Upper.HTML")));

  writeBytes(path("kept.html"), "old");
  const size_t asked = prompter_->questions().size();
  prompter_->answerNames({path("kept.html")});
  // Button 1 is "&No". The two questions counted below are the file dialog and the overwrite box,
  // so a refusal ends the save without a further message.
  prompter_->answerButton(1);
  child<QPushButton>(*dialog_, "btnSave_")->click();
  EXPECT_EQ(lastMessage(), "Overwrite file ? / File " + path("kept.html") + " exists. Overwrite it ?");
  EXPECT_EQ(prompter_->questions().back().buttons, (QStringList{"&Yes", "&No"}));
  EXPECT_EQ(prompter_->questions().size(), asked + 2) << "no box after \"&No\"";
  EXPECT_EQ(bytesOf(path("kept.html")), "old");

  EXPECT_EQ(saveAs(path("missing/report.html")),
            "Failed to open file / Could not open file '" + path("missing/report.html") + "' for writing");

  prompter_->answerNames({path("kept.html")});
  // Button 0 is "&Yes", so this time the save does try to write.
  prompter_->answerButton(0);
  {
    // The full disk lasts for this block alone, around the click, and is over before the message
    // and the old content are checked.
    FullDisk full;
    child<QPushButton>(*dialog_, "btnSave_")->click();
  }
  EXPECT_EQ(lastMessage(), "Failed to write file / Could not write the report to '" + path("kept.html") +
                               "'; the file is left as it was");
  EXPECT_EQ(bytesOf(path("kept.html")), "old") << "the old file is kept";
}

TEST_F(ZoneAnalyserOnSample, ObjectLinksOpenPropertiesWhateverTheNameAndAnchorLinksScroll) {
  const J::Zone hall = zone("hall");
  // A space, letters outside ASCII and capitals are what a link is likely to change when it is
  // encoded or normalised. The meshes are hidden and not intersectable, so the analyser lists them
  // as problems.
  const QStringList names = {"Big Rock", "Tür über Öl", "MixedCase"};
  for (const QString& name : names) {
    J::Mesh suspicious = meshOf(name.toUtf8().constData(), 2, database_);
    suspicious.setVisible(false);
    suspicious.setIntersectable(false);
    placeIn(hall, suspicious);
  }
  analyse();
  for (const QString& name : names) {
    clickText("Mesh:" + name);
    settle();
    bool opened = false;
    // Dialogs of earlier names stay open, so the whole list is searched instead of expecting a
    // single one.
    for (JEditor::JPropsDlg* open : openDialogs()) opened |= nameOf(open->object()) == name;
    EXPECT_TRUE(opened) << name;
  }

  QTextDocument* document = browser().document();
  const QString html = document->toHtml();
  // Starting from the top, a scroll value above 0 afterwards can come from the anchor link. The
  // text also stands in the section's heading, but the contents come first in the document and so
  // their link is the one found.
  browser().verticalScrollBar()->setValue(0);
  clickText("Analysis for \"hall\"");
  EXPECT_GT(browser().verticalScrollBar()->value(), 0) << "scrolled to the section";
  // The same document with the same content shows that the browser moved within the report and did
  // not try to load the link as a page.
  EXPECT_EQ(browser().document(), document);
  EXPECT_EQ(document->toHtml(), html) << "not reloaded";

  const int before = openDialogs().size();
  J::Mesh gone = J::Mesh::find("MixedCase");
  // The dialogs are closed before the mesh is destroyed, so one that is open at the end could have
  // come from the dead link alone.
  for (JEditor::JPropsDlg* open : openDialogs()) open->close();
  settle();
  ASSERT_EQ(gone.destroy(), 0u);
  // The report is not written again after the destruction, so the link is still in the text and
  // now names an object that no longer exists.
  clickText("Mesh:MixedCase");
  settle();
  EXPECT_TRUE(openDialogs().isEmpty()) << before << " were open before";
}

}  // namespace
}  // namespace JDataTest
