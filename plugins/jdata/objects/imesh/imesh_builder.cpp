/*
 * Describes the intersection mesh class to the editor: its names and icon, and the factories for
 * its tree rows, property snapshot, visualiser and properties dialog. The constructor registers
 * the builder, after which the editor can reach the class through these overrides. Objects arrive
 * as general handles and are cast to J::IntersectionMesh where the mesh itself is needed.
 */
#include "imesh/imesh_builder.h"

#include "common/class_icon.h"
#include "imesh/imesh_data.h"
#include "imesh/imesh_item.h"
#include "imesh/imesh_prop_dlg.h"
#include "imesh/imesh_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/imesh.h"
#include "jserver/instance.h"
#include "mesh/triangle_shaders.h"

namespace JEditor {

namespace {

// A ray striking a triangle.
const char* const kIMeshXpm[] = {
    "16 16 4 1",        "  c None",         ". c #902020",      "+ c #F0A0A0",      "@ c #202020",
    "@               ", " @       .      ", "  @     ...     ", "   @   .+++.    ", "    @ .+++++.   ",
    "     @+++++++.  ", "    .+@++++++.  ", "   .+++@+++++.. ", "  .+++++@+++++. ", " .++++++++++++. ",
    " .............. ", "                ", "                ", "                ", "                ",
    "                ",
};

// The icon is kept at file scope because pixmap() hands out a pointer from it, which the tree and
// the dialog use without owning it.
ClassIcon theIMeshIcon(kIMeshXpm);

}  // namespace

IMeshBuilder::IMeshBuilder() { registerWithEditor(this); }
IMeshBuilder::~IMeshBuilder() = default;

QString IMeshBuilder::name() { return QStringLiteral("JtIntersectionMesh"); }

Utils::Ref<TreeItem> IMeshBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new IMeshItem(concept));
}

// Takes an object, where createItem takes a concept; each reaches the IMeshItem constructor for
// its own kind of handle.
Utils::Ref<TreeItem> IMeshBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new IMeshItem(object));
}

QString IMeshBuilder::pluralLabel() { return QStringLiteral("IntersectionMeshes"); }
QString IMeshBuilder::label() { return QStringLiteral("IntersectionMesh"); }
const QPixmap* IMeshBuilder::pixmap() { return theIMeshIcon.pixmap(); }
bool IMeshBuilder::isAsset() { return true; }
// The snapshot can describe a mesh but not make one: its create() returns an invalid handle.
Utils::Ref<JObjectData> IMeshBuilder::createData() { return Utils::Ref<JObjectData>(new IMeshData); }

// The rows below a mesh are the shaders its triangles use. An object that does not cast to an
// intersection mesh gives an empty list, not an error.
Utils::Vector<J::Concept> IMeshBuilder::children(const J::Object& object) {
  BusyMark busy;
  const J::IntersectionMesh mesh = J::IntersectionMesh::cast(object);
  return mesh.valid() ? storedShadersInFirstUse(mesh.triangles()) : Utils::Vector<J::Concept>();
}

QString IMeshBuilder::detailText(const J::Object&) { return QString(); }
unsigned int IMeshBuilder::classType() { return J::IntersectionMesh::classType(); }

// The result is an empty reference unless the visualisee passes the check for a disabled instance,
// so a caller has to test it before use.
Utils::Ref<Visualiser> IMeshBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  if (!MeshCopyVisualiser::showsDisabledInstance(visualisee)) return Utils::Ref<Visualiser>();
  return Utils::Ref<Visualiser>(new IMeshVisualiser(type, &visualisee));
}

bool IMeshBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // The types are compared for equality, so only the class type of J::Instance itself is accepted.
  return instanceClassType == J::Instance::classType();
}

JPropsDlg* IMeshBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                bool readOnly) {
  // The title label and icon come from the same overrides that the editor asks for, so a change
  // there reaches the dialog too.
  return new IMeshPropDlg(J::IntersectionMesh::cast(object), readOnly, label(), pixmap(), parent, "IMeshPropDlg", modal,
                       {});
}

}  // namespace JEditor
