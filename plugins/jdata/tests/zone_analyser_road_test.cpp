// The zone analyser's road through the editor, offscreen, over a project of the demo's sample database and the
// package's duck as the 3ds Max exporter's host exports it: the "Zone Analyser" entry of the Utilities tool bar
// opens the window, "<all>" is analysed and saved through Save...; the saved file, read by libxml2's HTML
// parser, has the report's title, a contents list of the three zones in sorted order, a section of five tables
// for each, no object link left, and the duck zone's total of its meshes' triangles; and once the project has
// closed neither database has changed a byte.
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include "analysis/zone_report.h"
#include "duck_road.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JDataTest {
namespace {

// The triangles of the meshes placed in the group and below it.
uint64_t trianglesBelow(const J::Group& group) {
  uint64_t triangles = 0;
  const J::List instances = group.instances();
  for (unsigned int i = 0; i < instances.size(); ++i) {
    triangles += J::Mesh::cast(J::Instance::cast(instances.at(i)).geom()).triangleCount();
  }
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) triangles += trianglesBelow(J::Group::cast(children.at(i)));
  return triangles;
}

// The texts of the nodes the XPath expression finds in the document.
QStringList texts(xmlDocPtr document, const char* expression) {
  QStringList found;
  xmlXPathContextPtr context = xmlXPathNewContext(document);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context);
  if (result && result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      found.append(QString::fromUtf8(reinterpret_cast<const char*>(text)));
      xmlFree(text);
    }
  }
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return found;
}

class ZoneAnalyserRoad : public DuckRoad {};

TEST_F(ZoneAnalyserRoad, TheUtilityAnalysesEveryZoneAndSavesAReportThatAnHtmlParserReads) {
  const QByteArray sampleBytes = bytesOf(path("sample.j"));
  const QString duckTotal = JEditor::ZoneReport::formatCount(trianglesBelow(zone("ZONE_Duck").root()));
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  QAction* button = nullptr;
  for (QAction* action : window->findChild<QToolBar*>(QStringLiteral("Utilities"))->actions()) {
    if (action->iconText() == "Zone Analyser") button = action;
  }
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->isEnabled()) << "the project holds zones";
  button->trigger();
  // The plug-in's own window, whose class is not the copy linked into the tests: found by its name.
  QDialog* dialog = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == "ZoneAnalyserDlgImpl" && top->isVisible()) dialog = qobject_cast<QDialog*>(top);
  }
  if (!dialog) dialog = window->findChild<QDialog*>(QStringLiteral("ZoneAnalyserDlgImpl"));
  ASSERT_TRUE(dialog) << "the window opened";
  dialog->findChild<QPushButton*>(QStringLiteral("btnAnalyse_"))->click();
  prompter_->answerNames({path("zones")});
  dialog->findChild<QPushButton*>(QStringLiteral("btnSave_"))->click();
  ASSERT_EQ(lastMessage(), "Written report / Report written to '" + path("zones.html") + "'");

  const QByteArray saved = bytesOf(path("zones.html"));
  EXPECT_FALSE(saved.contains("jobject://"));
  xmlDocPtr document = htmlReadMemory(saved.constData(), int(saved.size()), "zones.html", "UTF-8",
                                      HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  ASSERT_TRUE(document);
  EXPECT_EQ(texts(document, "/html/head/title"), QStringList{"Zone Analysis Report"});
  EXPECT_EQ(texts(document, "//body/a[starts-with(@href, '#startZone_')]"),
            (QStringList{"Analysis for \"ZONE_Duck\"", "Analysis for \"garden\"", "Analysis for \"hall\""}));
  EXPECT_EQ(texts(document, "//h1/a[@name]"),
            (QStringList{"Analysis for \"ZONE_Duck\"", "Analysis for \"garden\"", "Analysis for \"hall\""}));
  EXPECT_EQ(texts(document, "//table").size(), 15) << "five tables a zone";
  EXPECT_EQ(texts(document, "//h2").size(), 15);
  const QStringList totals = texts(document, "//tr[td[1]='Total Polys']/td[2]");
  ASSERT_EQ(totals.size(), 3);
  EXPECT_EQ(totals.first(), duckTotal) << "the duck's section comes first";
  xmlFreeDoc(document);

  button->trigger();
  for (unsigned int i = 0; i < handler().itemCount(); ++i) {
    EXPECT_FALSE(handler().item(i)->shouldSave()) << "the analysis changes no file";
  }
  // The road's camera choice changed the project's settings, which are not kept.
  prompter_->answerButton(1);
  bool closed = true;
  files().closeOpenFiles(&closed);
  EXPECT_TRUE(closed) << lastMessage();
  expectDuckUnchanged();
  EXPECT_EQ(bytesOf(path("sample.j")), sampleBytes) << "the analysis writes nothing";
}

}  // namespace
}  // namespace JDataTest
