// The mesh, skin and intersection-mesh dialogs: the tables' columns and texts, sorting by a header as numbers
// (past six digits too) and only by the headers that sort, "Shader..." following the selection and opening
// the shader's dialog, a cancelled fill, a mesh destroyed while its tables fill, an object that is neither
// mesh nor skin, the skin's dialog, and the intersection mesh's triangle rows with their corners.
#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "dialog_support.h"
#include "geometry_fixtures.h"
#include "imesh/imesh_prop_dlg.h"
#include "imesh/imesh_rows.h"
#include "imesh/imesh_tri_pp_impl.h"
#include "jserver/skin.h"
#include "mesh/mesh_base_prop_impl.h"
#include "mesh/mesh_rows.h"
#include "mesh_dialog_support.h"

namespace JDataTest {
namespace {

// Vertex rows of the engine's numbers that no mesh reaches, past six digits.
class NumberedVertices : public J::VertexIterator {
 public:
  // Writes the inherited index list directly, so the iterator stands on a chosen number without a
  // mesh of that many vertices being built.
  explicit NumberedVertices(std::vector<unsigned int> indices) { indices_ = std::move(indices); }
};

// Gives each test the sample database to make its meshes, skins and shaders in. The tests then
// either construct a page directly over an object or reach its dialog through the editor's tree.
class MeshDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base set-up returns from that function only, so without this check the sample
    // would still be opened for a skipped test.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
  }

  // An empty name makes a shader that exists but is unnamed, which is not the same as the null
  // J::Shader().
  J::Shader shader(const char* name) { return J::Shader::create(name, J::TextureEffect(), database_); }

  template <class Page>
  static QTreeWidget& listOf(Page& page, const char* name) {
    // The `template` keyword is needed because the type of `page` depends on the template
    // parameter.
    auto* list = page.template findChild<QTreeWidget*>(QString::fromUtf8(name));
    EXPECT_NE(list, nullptr) << name;
    return *list;
  }

  J::Database database_;
};

TEST_F(MeshDialog, TablesShowTheColumnsAndTextsOfEachElement) {
  // Three rows give three vertices, three wedges and a single triangle, whose shader has an empty
  // name.
  const J::Mesh mesh = meshOfRows(database_, "strip", 3, shader(""));
  JEditor::MeshVertPPImpl vertices(mesh, nullptr, "VertPPImpl", {});
  JEditor::MeshWedgePPImpl wedges(mesh, nullptr, "WedgePPImpl", {});
  JEditor::MeshTriPPImpl triangles(mesh, nullptr, "TriPPImpl", {});
  // The run time numbers vertices and wedges from 1, triangles from 0.
  struct Case {
    QWidget* page;
    const char* list;
    QString count;
    QStringList headers;
    QStringList firstRow;
  } cases[] = {
      {&vertices, "listVertices_", "3", {"Index", "X", "Y", "Z"}, {"1", "0", "0.5", "-2"}},
      {&wedges,
       "listWedges_",
       "3",
       {"Index", "Vertex", "Color", "Normal", "Texture Coord"},
       {"1", "1", "10, 20, 30, 40", "0, 0, 1", "0.25, 0.75"}},
      {&triangles, "listTriangles_", "1", {"Index", "Wedges", "Shader"}, {"0", "1, 2, 3", "<unnamed>"}},
  };
  for (const Case& c : cases) {
    QTreeWidget& list = listOf(*c.page, c.list);
    ASSERT_GT(list.topLevelItemCount(), 0) << c.list;
    QStringList headers;
    QStringList firstRow;
    // The list's own column count drives the loop, so a column too many or too few shows up as a
    // difference in the compared lists.
    for (int column = 0; column < list.columnCount(); ++column) {
      headers.append(list.headerItem()->text(column));
      firstRow.append(list.topLevelItem(0)->text(column));
    }
    EXPECT_EQ(headers, c.headers) << c.list;
    EXPECT_EQ(firstRow, c.firstRow) << c.list;
    EXPECT_EQ(QString::number(list.topLevelItemCount()), c.count) << c.list;
    const auto fields = c.page->findChildren<QLineEdit*>();
    // The page must have exactly one line edit, because front() is then taken to be the count
    // field.
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.front()->text(), c.count) << c.list;
    EXPECT_TRUE(fields.front()->isReadOnly());
  }
  // A null shader reads "<null>", while the existing but unnamed one in the triangle table above
  // reads "<unnamed>".
  EXPECT_EQ(JEditor::shaderText(J::Shader()), "<null>");
  EXPECT_EQ(JEditor::shaderText(shader("slate")), "slate");
}

TEST_F(MeshDialog, IndexSortsAsANumberBothWaysAndOnlyTheNamedHeadersSort) {
  // Twelve rows reach two digits: sorted as text, 10, 11 and 12 would come between 1 and 2.
  const J::Mesh mesh = meshOfRows(database_, "rows", 12, shader("stone"));
  JEditor::MeshVertPPImpl page(mesh, nullptr, "VertPPImpl", {});
  // The header is clicked by position, so the page is shown first to have its sections laid out.
  page.show();
  QTreeWidget& list = listOf(page, "listVertices_");
  const QStringList ascending = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(columnTexts(list, 0), ascending);
  clickHeader(list, 0);
  EXPECT_EQ(columnTexts(list, 0), descending) << "a second click on Index reverses";
  clickHeader(list, 1);
  EXPECT_EQ(columnTexts(list, 0), descending) << "X does not sort";
  EXPECT_EQ(list.header()->sortIndicatorSection(), 0);
  // The click on X left both the order and the sort indicator alone, so this click on Index flips
  // descending back to ascending.
  clickHeader(list, 0);
  EXPECT_EQ(columnTexts(list, 0), ascending) << "10 after 9";

  QTreeWidget big;
  big.setColumnCount(4);
  // 999999 and 1000000 lie on either side of the point where a number format of six significant
  // digits changes to an exponent ("1e+06"). The list starts out of order, so the sort has work to
  // do.
  for (unsigned int index : {1000000u, 999999u, 10u, 9u, 10000000u}) {
    NumberedVertices at({index});
    // The tree takes ownership of the row and deletes it.
    big.addTopLevelItem(new JEditor::VertItem(at));
  }
  big.sortItems(0, Qt::AscendingOrder);
  EXPECT_EQ(columnTexts(big, 0), (QStringList{"9", "10", "999999", "1000000", "10000000"}));
}

TEST_F(MeshDialog, WedgesSortByVertexOrIndexAndTrianglesByIndexWhateverTheHeader) {
  // Wedges made on the vertices 3, 1, 2.
  J::Mesh shuffled = J::Mesh::create("shuffled", database_);
  J::VertexIterator vertices = shuffled.vertices();
  // Braces fix the order of the calls from left to right, so the corners hold the vertex numbers
  // 1, 2 and 3.
  const unsigned int corners[3] = {vertices.add({0, 0, 0}), vertices.add({1, 0, 0}), vertices.add({0, 1, 0})};
  J::WedgeIterator made = shuffled.wedges();
  // The positions 2, 0, 1 put wedge 1 on vertex 3, wedge 2 on vertex 1 and wedge 3 on vertex 2, so
  // that sorting by index and sorting by vertex give different orders.
  for (int corner : {2, 0, 1}) made.add(corners[corner], Maths::Color4b(0u), {0, 0, 1}, {0, 0});
  JEditor::MeshWedgePPImpl wedges(shuffled, nullptr, "WedgePPImpl", {});
  wedges.show();
  QTreeWidget& wedgeList = listOf(wedges, "listWedges_");
  EXPECT_EQ(columnTexts(wedgeList, 1), (QStringList{"3", "1", "2"}));
  clickHeader(wedgeList, 1);
  // Vertices 1, 2, 3 belong to wedges 2, 3, 1, which is the order the Index column shows once the
  // rows are sorted by vertex.
  EXPECT_EQ(columnTexts(wedgeList, 0), (QStringList{"2", "3", "1"})) << "by vertex";
  clickHeader(wedgeList, 2);
  EXPECT_EQ(columnTexts(wedgeList, 0), (QStringList{"2", "3", "1"})) << "Color does not sort";
  clickHeader(wedgeList, 0);
  EXPECT_EQ(columnTexts(wedgeList, 0), (QStringList{"1", "2", "3"})) << "by index";

  const J::Mesh mesh = meshOfRows(database_, "rows", 12, shader("stone"));
  JEditor::MeshTriPPImpl triangles(mesh, nullptr, "TriPPImpl", {});
  triangles.show();
  QTreeWidget& triangleList = listOf(triangles, "listTriangles_");
  // Twelve wedges make four triangles, numbered 0 to 3. The first click on a new column sorts
  // ascending and the second descending, and in both cases the rows are compared by index, not by
  // the text of the clicked column.
  for (int column : {1, 2}) {
    clickHeader(triangleList, column);
    EXPECT_EQ(columnTexts(triangleList, 0), (QStringList{"0", "1", "2", "3"})) << column;
    clickHeader(triangleList, column);
    EXPECT_EQ(columnTexts(triangleList, 0), (QStringList{"3", "2", "1", "0"})) << column;
  }
}

TEST_F(MeshDialog, ShaderButtonFollowsTheSelectionAndOpensTheShadersDialog) {
  const J::Shader moss = shader("moss");
  // Two shaders give two triangle rows; the searches below look for the dialog of the first one,
  // moss.
  const J::Skin skin = skinOfShaders(database_, "walker", {moss, shader("bark")});
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Skins/walker"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "SkinPropDlg");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Capabilities", "Instances", "Box", "Vertices", "Wedges",
                                             "Triangles"}));
  // The qualifier is needed because the variable `page` already hides the inherited function of
  // that name inside its own initializer.
  auto* page = DialogTest::page<QWidget>(*dialog, "TriPPImpl");
  ASSERT_NE(page, nullptr);
  QTreeWidget& list = listOf(*page, "listTriangles_");
  auto* button = widget<QPushButton>(*page, "btnShaderProps_");
  EXPECT_EQ(columnTexts(list, 2), (QStringList{"moss", "bark"}));
  EXPECT_FALSE(button->isEnabled()) << "nothing selected";
  list.topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(button->isEnabled());
  list.clearSelection();
  EXPECT_FALSE(button->isEnabled()) << "selection cleared";
  click(*button);
  // Pending events are handled before the open dialogs are searched, so finding none means that
  // none was opened, not that one is still on its way.
  settle();
  bool opened = false;
  for (JEditor::JPropsDlg* open : openDialogs()) opened = opened || open->object() == moss;
  EXPECT_FALSE(opened) << "a disabled button opens nothing";
  list.topLevelItem(0)->setSelected(true);
  click(*button);
  settle();
  // `opened` is still false from the first search, so only a dialog opened by the second click can
  // turn it true.
  for (JEditor::JPropsDlg* open : openDialogs()) opened = opened || open->object() == moss;
  EXPECT_TRUE(opened) << "the shader of the selected row";
}

TEST_F(MeshDialog, ATriangleWithoutShaderShowsNullAndDisablesTheButton) {
  J::Mesh mesh = meshOfRows(database_, "bare", 3, J::Shader());
  JEditor::MeshTriPPImpl page(mesh, nullptr, "TriPPImpl", {});
  QTreeWidget& list = listOf(page, "listTriangles_");
  if (list.topLevelItemCount() == 0) GTEST_SKIP() << "the run time refuses a triangle without shader";
  EXPECT_EQ(list.topLevelItem(0)->text(2), "<null>");
  // The row has to be selected for the check to mean something: with no selection the button is
  // disabled anyway.
  list.topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(widget<QPushButton>(page, "btnShaderProps_")->isEnabled());
}

TEST_F(MeshDialog, CancellingTheFillLeavesEveryTableEmptyWithTheFullCount) {
  const J::Mesh mesh = meshOfRows(database_, "long", 300, shader("stone"));
  // The prompter must exist before the pages, because they fill their tables while they are being
  // constructed.
  ProgressPrompter prompter;
  prompter.cancel = true;
  JEditor::MeshVertPPImpl vertices(mesh, nullptr, "VertPPImpl", {});
  JEditor::MeshWedgePPImpl wedges(mesh, nullptr, "WedgePPImpl", {});
  JEditor::MeshTriPPImpl triangles(mesh, nullptr, "TriPPImpl", {});
  EXPECT_EQ(listOf(vertices, "listVertices_").topLevelItemCount(), 0);
  EXPECT_EQ(listOf(wedges, "listWedges_").topLevelItemCount(), 0);
  EXPECT_EQ(listOf(triangles, "listTriangles_").topLevelItemCount(), 0);
  // The count fields give the mesh's own numbers, not the rows shown: 300 vertices, 300 wedges and
  // 300 / 3 = 100 triangles beside empty lists.
  EXPECT_EQ(widget<QLineEdit>(vertices, "edtNumVertices_")->text(), "300");
  EXPECT_EQ(widget<QLineEdit>(wedges, "edtNumWedges_")->text(), "300");
  EXPECT_EQ(widget<QLineEdit>(triangles, "edtNumTriangles_")->text(), "100");
  // One progress dialog for each page, in the order in which the pages were constructed.
  EXPECT_EQ(prompter.labels,
            (QStringList{"Populating vertex data", "Populating wedge data", "Populating triangle data"}));
  EXPECT_EQ(prompter.names, (QStringList{"progress", "progress", "progress"}));
}

TEST_F(MeshDialog, AMeshDestroyedWhileItsTablesFillClosesItsDialog) {
  J::Mesh mesh = meshOfRows(database_, "doomed", 30, shader("stone"));
  tool()->objectCreated(mesh, false);
  ProgressPrompter prompter;
  // The step runs in the middle of a fill, at the first progress value. It tells the tool of the
  // mesh's end before destroying it, while the handle still names a live object.
  prompter.atFirstValue = [&] {
    tool()->onObjectLifetime(mesh, false);
    mesh.destroy();
  };
  // A QPointer becomes null when its widget is deleted, which is how the closing is seen below.
  // The dialog is still there when showProperties returns, although its mesh is already gone, and
  // it goes only once settle() has run.
  QPointer<QWidget> dialog = tool()->showProperties(mesh, nullptr, false);
  ASSERT_FALSE(dialog.isNull());
  for (const char* name : {"listVertices_", "listWedges_", "listTriangles_"}) {
    EXPECT_EQ(listOf(*dialog, name).topLevelItemCount(), 0) << name;
  }
  settle();
  EXPECT_TRUE(dialog.isNull()) << "the dialog of a gone mesh closes";
  EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(MeshDialog, AnObjectThatIsNeitherMeshNorSkinIsLoggedAndLeavesThePageEmpty) {
  // A group is handed over as a plain J::Object, so its kind is found out only at run time, inside
  // the page's constructor.
  const JEditor::MeshWedgePPImpl page(J::Object(group("plinth")), nullptr, "WedgePPImpl", {});
  EXPECT_TRUE(log_->errorMentions("MeshWedgePP given object that isn't Mesh or Skin"));
  log_->clear();
  EXPECT_EQ(page.findChild<QTreeWidget*>()->topLevelItemCount(), 0);
  // The count stays blank instead of reading "0", since there was nothing to count.
  EXPECT_TRUE(page.findChild<QLineEdit*>()->text().isEmpty());
}

TEST_F(MeshDialog, IntersectionMeshRowsHoldTheirThreeCornersAndACornerDisablesTheButton) {
  // Two triangles, the first with a shader and the second with a null one, cover both states of
  // the button.
  const J::IntersectionMesh mesh = imeshOfShaders(database_, "hull", {shader("moss"), J::Shader()});
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/IntersectionMeshes/hull"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog).last(), "Triangles");
  auto* page = DialogTest::page<QWidget>(*dialog, "ITriPPImpl");
  ASSERT_NE(page, nullptr);
  QTreeWidget& list = listOf(*page, "listTriangles_");
  auto* button = widget<QPushButton>(*page, "btnShaderProps_");
  EXPECT_EQ(widget<QLineEdit>(*page, "edtNumTriangles_")->text(), "2");
  ASSERT_EQ(list.topLevelItemCount(), 2);
  QTreeWidgetItem* first = list.topLevelItem(0);
  // The shader stands in column 1 here, not in column 2 as in the mesh's table. Column 2 holds the
  // corner's number and columns 3 to 5 its x, y and z.
  EXPECT_EQ(first->text(1), "moss");
  EXPECT_TRUE(first->isExpanded());
  ASSERT_EQ(first->childCount(), 3);
  // The run time gives the corners back to within float rounding.
  const float expected[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 4}};
  // The first triangle is made at row 0, so its corners are (0, 0, 0), (0 + 4, 0, 0) and (0, 4,
  // 4). They are numbered from 1 in the table.
  for (int corner = 0; corner < 3; ++corner) {
    QTreeWidgetItem* row = first->child(corner);
    EXPECT_TRUE(row->text(0).isEmpty() && row->text(1).isEmpty());
    EXPECT_EQ(row->text(2), QString::number(corner + 1));
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(row->text(3 + axis).toFloat(), expected[corner][axis], 1e-4) << corner << " " << axis;
    }
  }
  first->setSelected(true);
  EXPECT_TRUE(button->isEnabled());
  list.clearSelection();
  // The parent triangle has a shader, yet its corner row does not enable the button: the selected
  // row itself must be a triangle.
  first->child(1)->setSelected(true);
  EXPECT_FALSE(button->isEnabled()) << "a corner row";
  // Clearing first leaves one selected row for the next check, so the corner selected before has
  // no part in its result.
  list.clearSelection();
  list.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(list.topLevelItem(1)->text(1), "<null>");
  EXPECT_FALSE(button->isEnabled()) << "a triangle without shader";
}

}  // namespace
}  // namespace JDataTest
