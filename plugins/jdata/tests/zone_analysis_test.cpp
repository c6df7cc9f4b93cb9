// The zone analyser's pieces without its dialog: the preference and its page, the progress window as the
// prompter sees it, the report's writers and formats, and the walk of zones built for each case in a base
// database (shared and suspicious meshes, meshes that could be instanced, level-of-detail holders, an effect
// source's particles, texture levels and meshes in a cluster).
#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>
#include <vector>

#include "analysis/za_pref.h"
#include "analysis/za_pref_page.h"
#include "analysis/za_progress_dlg.h"
#include "analysis/zone_analysis.h"
#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"
#include "jmaths/quat4f.h"
#include "jml_io_support.h"
#include "jserver/cluster.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "prefs_pages.h"

namespace JDataTest {
namespace {

using JEditor::ZoneReport;

const char kZAPage[] = "Core/Analysis/Zone Analysis";

// The report's rows, each "cell | cell | cell" with the object links reduced to their texts.
QStringList rowsOf(const QString& report) {
  // The dot does not match a newline, so each cell has to sit on one line between its own tags.
  // Both patterns repeat the line breaks that the report's row writer puts out, and a change of
  // that markup would make the walk tests see no rows at all.
  static const QRegularExpression row(QStringLiteral("<tr>\\n((?:<td align=\"[a-z]+\">.*</td>\\n)+)</tr>\\n"));
  static const QRegularExpression cell(QStringLiteral("<td align=\"[a-z]+\">(.*)</td>\\n"));
  QStringList rows;
  // Links go first, so that a cell reads "Mesh:rock" and not the anchor around it. Other markup in
  // a cell would stay in the row's text.
  const QString plain = ZoneReport::stripObjectLinks(report);
  for (auto match = row.globalMatch(plain); match.hasNext();) {
    QStringList cells;
    for (auto in = cell.globalMatch(match.next().captured(1)); in.hasNext();) cells.append(in.next().captured(1));
    rows.append(cells.join(QStringLiteral(" | ")));
  }
  return rows;
}

// Each test works on a fresh copy of the base database, opened through a project, so objects it
// creates do not reach the next test.
class ZoneAnalysisParts : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    copyBuiltDatabase("base.j", "walk.j");
    openProject(writeProject("walk.jep", {path("walk.j")}));
    ASSERT_EQ(handler().itemCount(), 1u);
    auto* item = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get());
    ASSERT_TRUE(item);
    database_ = item->database();
    ASSERT_TRUE(database_.valid());
    // The preference is one shared instance. Without the reset, the threshold one test sets would
    // decide which level-of-detail rows the next one gets.
    JEditor::ZAPref::instance()->setDefaults();
  }

  J::Database database_;
};

// A read takes the new value silently, while an apply from the page announces it, and only when
// the value differs. The spy is set before the reads to catch a signal from any of them.
TEST_F(ZoneAnalysisParts, ThePreferenceReadsBagsQuietlySignalsNewValuesAndItsPageAppliesTheSpinBox) {
  auto* pref = appPrefsPage<JEditor::ZAPref>(kZAPage);
  ASSERT_TRUE(pref) << "the plug-in registers the page";
  QSignalSpy changes(pref, &JEditor::PrefsPageBuilder::changed);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setUInt("LodPolyReduction", 25);
  pref->read(bag);
  EXPECT_EQ(pref->lodPolyReduction(), 25u);
  pref->read(JEditor::PropertyBag::create());
  EXPECT_EQ(pref->lodPolyReduction(), 25u) << "a bag without the key keeps the value";
  // A null reference and an empty bag are two different inputs: null puts the default of 40 back,
  // while an empty bag leaves the current 25 alone.
  pref->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(pref->lodPolyReduction(), 40u) << "no bag: the default";
  EXPECT_EQ(changes.count(), 0);

  pref->setLodPolyReduction(30);
  const Utils::Ref<JEditor::PropertyBag> written = pref->write();
  // Going back to 40 between the write and the read is what gives the round trip its meaning;
  // otherwise the 30 could simply have stayed in place.
  pref->setDefaults();
  pref->read(written);
  EXPECT_EQ(pref->lodPolyReduction(), 30u) << "a round trip";

  const Utils::Ref<JEditor::PrefsPage> page = pref->createPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Zone Analysis");
  EXPECT_EQ(page->helpFile(), "J_Data/zapref.html");
  // The test owns the widget. It is declared after the page, so it is destroyed before the page's
  // reference is let go.
  const std::unique_ptr<QWidget> widget(page->widget());
  auto* spin = widget->findChild<QSpinBox*>(QStringLiteral("spinLODPoly_"));
  ASSERT_TRUE(spin);
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("TextLabel1"))->text(), "Expected LOD Polygon Reduction (%):");
  EXPECT_EQ(spin->value(), 30) << "filled from the preference";
  EXPECT_EQ(spin->maximum(), 99);
  // Drops whatever the setter calls above have signalled, so that the counts below belong to the
  // two applies alone.
  changes.clear();
  page->apply();
  EXPECT_EQ(changes.count(), 0) << "an equal value";
  // The spin box moves from 30 to 25, so the second apply has a new value to hand over and raises
  // exactly one signal.
  spin->setValue(25);
  page->apply();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(pref->lodPolyReduction(), 25u);
}

TEST_F(ZoneAnalysisParts, TheProgressWindowShowsTheThirdOfFiveZonesAndItsGroups) {
  JEditor::ZAProgressDlgImpl window;
  EXPECT_EQ(window.windowTitle(), "Progress");
  EXPECT_TRUE(window.isModal());
  // The mask holds three hints and the expected value two: the window has a title bar of its own
  // making but no system menu.
  EXPECT_EQ(window.windowFlags() & (Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
            Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.showProgress();
  window.setZoneCount(5);
  // The index counts from zero. Index 2 reads as "Zone 3 of 5" in the label, while the overall bar
  // stands at 2, the zones already finished.
  window.setZoneIndex(2);
  window.setCurrentZone("garden");
  window.setCurrentSteps(4);
  window.setCurrentProgress(1);
  // Reading the last element of an empty list would be undefined, so the test has to stop here if
  // the window never reached the prompter.
  ASSERT_FALSE(prompter_->questions().empty());
  const JEditor::ScriptedPrompter::Question& shown = prompter_->questions().back();
  EXPECT_EQ(shown.text, "ZAProgressDlgImpl");
  // The entries follow the order of the setter calls, so this also pins the sequence. The inner
  // bar is emptied to a range of 100 before the zone's name appears, and gets its real range of 4
  // only with the step count, so no progress of the previous zone shows under the new name.
  EXPECT_EQ(shown.shown, (QStringList{"progOverall_: empty of 5", "lblProgress_: Analysing Zone 3 of 5...",
                                      "progOverall_: 2 of 5", "progCurrent_: empty of 100",
                                      "lblCurrentZone_: Current Zone: garden", "progCurrent_: empty of 4",
                                      "progCurrent_: 1 of 4"}));
}

TEST_F(ZoneAnalysisParts, TheWritersAppendTheirMarkupAndRowsCanGoToAnotherText) {
  ZoneReport report;
  report.beginTable(1, 2, 0);
  report.addRow("a", "b", ZoneReport::kLeft, ZoneReport::kRight);
  // A row given a target text goes there and leaves the report alone, even while a table is open.
  // The report's expected markup below therefore has the row of "a" and "b" but none of "x".
  QString kept;
  report.addRow("x", "y", "z", ZoneReport::kLeft, ZoneReport::kLeft, ZoneReport::kRight, &kept);
  report.endTable();
  report.addHeading("Zones", 1);
  report.addSeparator();
  // The percent sign with a digit looks like a QString placeholder. It has to come out unchanged,
  // so the writers must not run their text through argument substitution.
  report.addLine(ZoneReport::bold("%1 done"));
  EXPECT_EQ(report.report(),
            "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\">\n<tr>\n<td align=\"left\">a</td>\n"
            "<td align=\"right\">b</td>\n</tr>\n</table>\n<H1>Zones</H1>\n<p></p><hr/>\n<b>%1 done</b><br>\n");
  EXPECT_EQ(kept, "<tr>\n<td align=\"left\">x</td>\n<td align=\"left\">y</td>\n<td align=\"right\">z</td>\n</tr>\n");
  EXPECT_EQ(ZoneReport::anchor("hall", "Hall"), "<a name=\"hall\">Hall</a>");
  EXPECT_EQ(ZoneReport::anchorLink("a\"b", "AB"), "<a href=\"#a&quot;b\">AB</a>");
}

// Sizes move to the next unit only above the limit: 1024 is still in bytes, 1025 / 1024 gives
// 1.00098 KBytes. Counts move at the limit itself, so 1000 is already 1k. Values show six
// significant digits, which turns 1048577 bytes into a plain 1 MBytes and 12345678901 into
// 12345.7M. Millions are the largest unit in both, and the inputs from 2^32 up would wrap in a
// 32-bit parameter.
TEST_F(ZoneAnalysisParts, SizesAndCountsReadInBytesOrThousandsAlsoPastThirtyTwoBits) {
  const std::vector<std::pair<uint64_t, const char*>> sizes = {
      {0, "0 Bytes"},           {1024, "1024 Bytes"},         {1025, "1.00098 KBytes"},
      {1536, "1.5 KBytes"},     {1048576, "1024 KBytes"},     {1048577, "1 MBytes"},
      {4294967296ull, "4096 MBytes"}, {5ull << 32, "20480 MBytes"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(ZoneReport::formatSize(bytes), text) << bytes;
  const std::vector<std::pair<uint64_t, const char*>> counts = {
      {999, "999"}, {1000, "1k"}, {1500, "1.5k"}, {999999, "999.999k"}, {1000000, "1M"},
      {4294967296ull, "4294.97M"}, {12345678901ull, "12345.7M"}};
  for (const auto& [count, text] : counts) EXPECT_EQ(ZoneReport::formatCount(count), text) << count;
}

// What a link of the report reads as once shown: the concept it names and its text.
std::pair<QString, QString> shownLink(const QString& markup) {
  // Parsing the markup as rich text decodes the entities, so the result is the target and the text
  // a reader of the report gets, not the escaped source.
  QTextDocument document;
  document.setHtml(markup);
  // Only the first block is searched and the first anchor wins, which is enough for markup that
  // holds a single link. Without an anchor both strings come back empty.
  for (QTextBlock::iterator at = document.begin().begin(); !at.atEnd(); ++at) {
    if (at.fragment().charFormat().isAnchor()) {
      return {at.fragment().charFormat().anchorHref(), at.fragment().text()};
    }
  }
  return {};
}

TEST_F(ZoneAnalysisParts, ObjectLinksNameTheConceptEscapeTheNameAndStripToTheirText) {
  const J::Mesh rock = J::Mesh::create("rock_01", database_);
  // The name holds a less-than sign, an ampersand and a double quote. Unescaped, the quote would
  // end the href attribute early and the other two would be read as markup.
  const J::Mesh odd = J::Mesh::create("a<&\"b", database_);
  const J::Zone zone = J::Zone::create("field", database_);
  ASSERT_TRUE(rock.valid() && odd.valid() && zone.valid());
  EXPECT_EQ(ZoneReport::objectLink(rock), "<a href=\"jobject://JtMesh$rock_01\">Mesh:rock_01</a>");
  EXPECT_EQ(ZoneReport::objectLink(J::Mesh()), "&lt;unknown&gt;") << "invalid";
  // A mesh in the transient database is valid, yet it is shown as unknown just like the invalid
  // one.
  EXPECT_EQ(ZoneReport::objectLink(J::Mesh::create("loose", J::Database::transient())), "&lt;unknown&gt;") << "transient";
  EXPECT_EQ(ZoneReport::objectLink(zone.root()), "") << "no concept names an unnamed group: its bare name";

  const QString link = ZoneReport::objectLink(odd);
  EXPECT_EQ(shownLink(link), std::make_pair(QString("jobject://JtMesh$a<&\"b"), QString("Mesh:a<&\"b")));
  // Only links to objects are reduced to their text; the link to a place within the report has to
  // survive. The text keeps its entities because the result is still HTML, which the document
  // below then decodes.
  const QString stripped = ZoneReport::stripObjectLinks("x " + link + " y " + ZoneReport::anchorLink("z", "Z"));
  EXPECT_EQ(stripped, "x Mesh:a&lt;&amp;&quot;b y <a href=\"#z\">Z</a>");
  QTextDocument shown;
  shown.setHtml(stripped);
  EXPECT_EQ(shown.toPlainText(), "x Mesh:a<&\"b y Z");
  EXPECT_EQ(ZoneReport::stripObjectLinks("no links <b>here</b>"), "no links <b>here</b>");
}

// Engine objects of the walk's cases, all in the test's database.
class WalkScene {
 public:
  explicit WalkScene(const J::Database& database) : database_(database) {}

  // A mesh of that many triangles, each of three corners of its own, the first corner moved by the nudge.
  J::Mesh mesh(const char* name, unsigned int triangles, float nudge = 0.0f, const J::Shader& shader = J::Shader()) {
    J::Mesh made = J::Mesh::create(name, database_);
    J::VertexIterator vertices = made.vertices();
    J::WedgeIterator wedges = made.wedges();
    J::TriangleIterator faces = made.triangles();
    for (unsigned int i = 0; i < triangles; ++i) {
      // Triangles lie on a grid of 200 to a row, so triangle 250 stands at x 50, y 1. The legs are
      // 0.5 long against a spacing of 1, so neighbours do not touch.
      const float x = float(i % 200);
      const float y = float(i / 200);
      unsigned int corners[3];
      // The nudge moves one corner of the first triangle only. Two meshes of equal count thus
      // differ in a single vertex, by a known distance.
      const Maths::Vec3<float> points[3] = {{x + (i == 0 ? nudge : 0.0f), y, 0.0f}, {x + 0.5f, y, 0.0f},
                                            {x, y + 0.5f, 0.0f}};
      for (int c = 0; c < 3; ++c) {
        // The indices chain: the vertex's index goes into the wedge and the wedge's index into the
        // triangle, so they have to be made in that order.
        corners[c] = wedges.add(vertices.add(points[c]), Maths::Color4b(255, 255, 255, 255),
                                Maths::Vec3<float>(0.0f, 0.0f, 1.0f), Maths::Vec2<float>(0.0f, 0.0f));
      }
      faces.add(corners[0], corners[1], corners[2], shader);
    }
    return made;
  }
  // Returns the root group, not the zone, since that is what the cases place their objects under.
  // The zone itself is found again by name.
  J::Group zone(const char* name) { return J::Zone::create(name, database_).root(); }
  void place(const J::Geom& geom, const J::Group& group) {
    // Each call makes another instance of the same geometry, so placing a mesh twice raises the
    // total count but not the unique one.
    J::Instance::create(nullptr, geom, group, database_);
  }
  // Each number is the triangle count of one level, starting with level 0. The level meshes are
  // named after the holder, as in "falling_0", and an empty list leaves a holder with no levels.
  J::LodHolder holder(const char* name, const std::vector<unsigned int>& levels) {
    J::LodHolder made = J::LodHolder::create(name, database_);
    for (unsigned int i = 0; i < levels.size(); ++i) {
      made.addLod(i, mesh((std::string(name) + "_" + std::to_string(i)).c_str(), levels[i]));
    }
    return made;
  }
  // A texture of three levels over image clips of 32 bits a pixel, sides 1, 2 and 4.
  J::Texture texture(const char* name) {
    J::Texture made = J::Texture::create(name, 3, database_);
    for (unsigned int level = 0; level < 3; ++level) {
      const std::string clipName = std::string(name) + "_" + std::to_string(level);
      // Only the TGA header is written, with no pixels after it. It gives an uncompressed
      // true-colour image with the low bytes of width and height at 12 and 14 and the bits a pixel
      // at 16. The three levels come to 4, 16 and 64 bytes, on which the expected texture memory
      // rests.
      std::vector<unsigned char> header(18, 0);
      header[2] = 2;
      header[12] = header[14] = static_cast<unsigned char>(1u << level);
      header[16] = 32;
      J::Clip clip = J::Clip::create(clipName.c_str(), "image/tga", database_);
      unsigned int done = 0;
      clip.write(0, header.data(), static_cast<unsigned int>(header.size()), done);
      made.setLevel(level, J::Bitmap::create(clipName.c_str(), clip, database_));
    }
    return made;
  }
  const J::Database& database() const { return database_; }

 private:
  J::Database database_;
};

// The fields stand in the order in which each case lists its nine numbers. All are of one type, so
// a field moved here without the cases would compile and compare the wrong values.
struct Totals {
  uint64_t totalPolys, uniquePolys, visiblePolys, suspiciousPolys, particles, additionalHighLod;
  uint64_t minTexture, maxTexture, clusterTransforms;
  bool operator==(const Totals& other) const {
    return std::tie(totalPolys, uniquePolys, visiblePolys, suspiciousPolys, particles, additionalHighLod, minTexture,
                    maxTexture, clusterTransforms) ==
           std::tie(other.totalPolys, other.uniquePolys, other.visiblePolys, other.suspiciousPolys, other.particles,
                    other.additionalHighLod, other.minTexture, other.maxTexture, other.clusterTransforms);
  }
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type. A
// failed comparison then names each number instead of dumping bytes.
void PrintTo(const Totals& t, std::ostream* out) {
  *out << "total " << t.totalPolys << " unique " << t.uniquePolys << " visible " << t.visiblePolys << " suspicious "
       << t.suspiciousPolys << " particles " << t.particles << " high LOD " << t.additionalHighLod << " textures "
       << t.minTexture << "-" << t.maxTexture << " cluster transforms " << t.clusterTransforms;
}

Totals totalsOf(const JEditor::ZoneStats& s) {
  // Filled by position, so this list has to follow the field order of the struct above.
  return {s.totalPolys,   s.uniquePolys,          s.visiblePolys,         s.suspiciousPolys,
          s.particles,    s.additionalHighLodPolys, s.minTextureMemory, s.maxTextureMemory,
          s.totalClusterTransforms};
}

// The counts are kept by type first and by object second. An object missing at either level counts
// as never referenced, and the lookups add nothing to the statistics.
unsigned int referencesOf(const JEditor::ZoneStats& stats, const J::Object& object) {
  const auto ofType = stats.references.find(object.type());
  if (ofType == stats.references.end()) return 0;
  const auto found = ofType->second.find(object);
  return found == ofType->second.end() ? 0 : found->second;
}

// Turns off both drawing and intersection. A mesh with neither is what the walk reports as
// suspicious.
J::Geom invisible(J::Geom geom) {
  geom.setVisible(false);
  geom.setIntersectable(false);
  return geom;
}

TEST_F(ZoneAnalysisParts, EachZoneIsWalkedIntoItsTotalsAndProblemRows) {
  WalkScene scene(database_);
  // One zone to walk: the preference's percentage, the function that fills the zone's root, the
  // nine totals, and the problem rows in the order in which the report lists them.
  struct Case {
    const char* name;
    unsigned int threshold;
    std::function<void(WalkScene&, const J::Group&)> build;
    Totals totals;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {"two instances of one mesh", 40,
       [](WalkScene& s, const J::Group& root) {
         // Two placements of 100 triangles give 200 in total and 200 visible, but 100 unique. The
         // second lies in a child group, so the walk has to go down the tree to count it.
         const J::Mesh rock = s.mesh("rock", 100);
         s.place(rock, root);
         s.place(rock, J::Group::create("yard", root, s.database()));
       },
       {200, 100, 200, 0, 0, 0, 0, 0, 0}, {}},
      {"a suspicious mesh used twice", 40,
       [](WalkScene& s, const J::Group& root) {
         // Suspicious polygons are counted for each placement, 2 x 10, while the problem row
         // appears once for the mesh. None of the 20 is visible.
         const J::Geom ghost = invisible(s.mesh("ghost", 10));
         s.place(ghost, root);
         s.place(ghost, root);
       },
       {20, 10, 0, 20, 0, 0, 0, 0, 0}, {"Mesh:ghost | suspicious mesh | "}},
      {"instanceable pairs", 40,
       [](WalkScene& s, const J::Group& root) {
         // Four meshes of four triangles, of which only one matches the first. A nudge of 0.0005
         // still passes as identical and one of 0.01 does not, so the tolerance lies between. The
         // collider has the same shape, but its differing flag keeps it from being paired.
         s.place(s.mesh("first", 4), root);
         J::Mesh collider = s.mesh("collider", 4);
         collider.setCollider(!collider.collider());
         s.place(collider, root);
         s.place(s.mesh("within", 4, 0.0005f), root);
         s.place(s.mesh("beyond", 4, 0.01f), root);
       },
       {16, 16, 16, 0, 0, 0, 0, 0, 0}, {"Mesh:within | could be instanced | identical to Mesh:first"}},
      {"levels of detail", 40,
       [](WalkScene& s, const J::Group& root) {
         // The last level is the one counted: 790, 600 and 30. The steps of "falling" are 200 /
         // 1000, shown as 20%, and 10 / 800, shown as 1%, both under the 40 asked for. The extra
         // polygons are the first level less the last: 210 for "falling" and -100 for "growing".
         // The unsigned sum wraps round to 110. "hollow" adds no polygons and gets no advice on
         // its levels, but its two empty meshes count as identical.
         s.place(s.holder("falling", {1000, 800, 790}), root);
         s.place(s.holder("growing", {500, 600}), root);
         s.place(s.holder("empty", {}), root);
         s.place(s.holder("single", {30}), root);
         s.place(s.holder("hollow", {0, 0}), root);
       },
       {790 + 600 + 30, 790 + 600 + 30, 790 + 600 + 30, 0, 0, 210 + uint64_t(-100), 0, 0, 0},
       {"LodHolder:falling | advised to decrease LOD polys by 40% each level | 20% reduction: levels 1-2",
        "LodHolder:falling | advised to decrease LOD polys by 40% each level | 1% reduction: levels 2-3",
        "LodHolder:growing | increasing, not decreasing, detail | ", "LodHolder:empty | LODHolder with no Geoms | ",
        "LodHolder:single | LODHolder with a single Geom | ",
        "Mesh:hollow_1 | could be instanced | identical to Mesh:hollow_0"}},
      {"levels of detail without advice", 0,
       [](WalkScene& s, const J::Group& root) { s.place(s.holder("quiet", {1000, 800, 790}), root); },
       {790, 790, 790, 0, 0, 210, 0, 0, 0}, {}},
      {"an effect source's particles", 40,
       [](WalkScene& s, const J::Group& root) {
         // The two uses add up to 1.5 + 2.5 = 4, which at a rate of 10 gives 40 particles. Each is
         // taken as two polygons in the total of 80, and none goes into the unique or visible
         // counts.
         J::FxClassSequence sequence = J::FxClassSequence::create("spray", s.database());
         sequence.add(J::FxClassUse(J::FxClassParticle::create("drop", s.database()), 1.5f));
         sequence.add(J::FxClassUse(J::FxClassParticle::create("mist", s.database()), 2.5f));
         J::FxSourceCuboid source = J::FxSourceCuboid::create("fountain", s.database());
         source.setGenerationRate(10.0f);
         source.setFxClassSequence(sequence);
         s.place(source, root);
       },
       {80, 0, 0, 0, 40, 0, 0, 0, 0}, {}},
      {"texture levels as diffuse and specular map", 40,
       [](WalkScene& s, const J::Group& root) {
         // The least memory takes the smallest level of each texture, the most takes all three. As
         // a diffuse map that is 4 and 4 + 16 + 64 = 84 bytes. The specular map is counted at a
         // quarter of it, 1 and 21.
         const J::Shader painted = J::Shader::create("painted", s.texture("planks"), s.database());
         J::Shader shiny = J::Shader::create("shiny", J::TextureEffect(), s.database());
         shiny.setSpecularMap(s.texture("gloss"));
         s.place(s.mesh("panel", 2, 0.0f, painted), root);
         s.place(s.mesh("plate", 3, 0.0f, shiny), root);
       },
       {5, 5, 5, 0, 0, 0, 4 + 1, 84 + 21, 0}, {}},
      {"meshes in a cluster", 40,
       [](WalkScene& s, const J::Group& root) {
         // Only the added transform raises the cluster's transform count; the two meshes add their
         // 6 + 6 polygons. They are identical in shape, yet no row advises instancing them, unlike
         // meshes placed directly in a group.
         J::Cluster frame = J::Cluster::create("frame", s.database());
         J::TransformIterator at = frame.transforms();
         const Maths::Vec3<float> zero(0.0f, 0.0f, 0.0f), one(1.0f, 1.0f, 1.0f);
         at.add(zero, one, Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
         at.add(s.mesh("bar", 6));
         at.add(s.mesh("twin", 6));
         s.place(frame, root);
       },
       {12, 12, 12, 0, 0, 0, 0, 0, 1}, {}},
  };
  for (const Case& test : cases) {
    // All cases build in one database and their objects stay there, so names must not repeat
    // between cases, and each walk has to keep to its own zone.
    const J::Group root = scene.zone(test.name);
    test.build(scene, root);
    // At zero no reduction is too small, so "quiet" gets no advice although its levels equal those
    // of "falling", while its 210 extra polygons are still counted.
    JEditor::ZAPref::instance()->setLodPolyReduction(test.threshold);
    // A new analysis for each case, so that its report holds the rows of this zone alone.
    JEditor::ZoneAnalysis analysis(*tool());
    JEditor::ZoneStats stats;
    analysis.analyseZone(J::Zone::find(test.name), stats, nullptr);
    EXPECT_EQ(totalsOf(stats), test.totals) << test.name;
    EXPECT_EQ(rowsOf(analysis.report()), test.rows) << test.name;
  }
}

TEST_F(ZoneAnalysisParts, SharedObjectsAreCountedOnEveryReferenceAndInternalOnesAreLeftOut) {
  WalkScene scene(database_);
  const J::Group root = scene.zone("yard");
  const J::Mesh rock = scene.mesh("rock", 100);
  scene.place(rock, root);
  scene.place(rock, J::Group::create("corner", root, database_));
  // The two leading underscores mark an internal object. Were it counted, the total would be 250
  // instead of 200.
  scene.place(scene.mesh("__marker", 50), root);
  J::Group::create("__marks", root, database_);
  JEditor::ZoneAnalysis analysis(*tool());
  JEditor::ZoneStats stats;
  analysis.analyseZone(J::Zone::find("yard"), stats, nullptr);
  EXPECT_EQ(referencesOf(stats, rock), 2u);
  EXPECT_EQ(referencesOf(stats, J::Group::find("corner")), 1u);
  EXPECT_EQ(referencesOf(stats, J::Group::find("__marks")), 0u);
  EXPECT_EQ(stats.totalPolys, 200u) << "the internal mesh is left out";
  // The rock is listed once despite its two placements, and the internal mesh not at all.
  EXPECT_EQ(stats.meshesAndSkins.size(), 1u);
}

}  // namespace
}  // namespace JDataTest
