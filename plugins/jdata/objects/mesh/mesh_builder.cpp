/*
 * Connects meshes to the editor: it makes their rows, snapshots and properties dialog, lists their
 * shaders as children and supplies the mark of a disabled instance. The constructor registers the
 * builder. createVisualiser asks MeshCopyVisualiser whether a mark is due before it makes one, so
 * the rule for that is kept in one place.
 */
#include "mesh/mesh_builder.h"

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "mesh/mesh_data.h"
#include "mesh/mesh_item.h"
#include "mesh/mesh_prop_dlg.h"
#include "mesh/mesh_visualiser.h"
#include "mesh/triangle_shaders.h"

namespace JEditor {

namespace {

// A wire-frame box seen at an angle, its faces cut into triangles.
const char* const kMeshXpm[] = {
    "16 16 4 1", "  c None", ". c #2050A0", "+ c #A0C8F0", "@ c #E8F2FF", "                ",
    "     .......... ", "    .@@@@@@@@.. ", "   .@@@@@@@@.+. ", "  ..........++. ", "  .++++++++.++. ",
    "  .+++++++.+++. ", "  .++++++.++++. ", "  .+++++.+++++. ", "  .++++.+++++.  ", "  .+++.++++++.  ",
    "  .++.+++++..   ", "  .+.++++++.    ", "  ..........    ", "                ", "                ",
};

ClassIcon theMeshIcon(kMeshXpm);

}  // namespace

MeshBuilder::MeshBuilder() { registerWithEditor(this); }
MeshBuilder::~MeshBuilder() = default;

QString MeshBuilder::name() { return QStringLiteral("JtMesh"); }

Utils::Ref<TreeItem> MeshBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new MeshItem(concept));
}

Utils::Ref<TreeItem> MeshBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new MeshItem(object));
}

QString MeshBuilder::pluralLabel() { return QStringLiteral("Meshes"); }
QString MeshBuilder::label() { return QStringLiteral("Mesh"); }
const QPixmap* MeshBuilder::pixmap() { return theMeshIcon.pixmap(); }
bool MeshBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> MeshBuilder::createData() { return Utils::Ref<JObjectData>(new MeshData); }

Utils::Vector<J::Concept> MeshBuilder::children(const J::Object& object) {
  BusyMark busy;
  const J::Mesh mesh = J::Mesh::cast(object);
  // The triangles are read only when the cast succeeds; otherwise the row has no children.
  // Triangles with the stored shaders A, B, A, C give the children A, B, C.
  return mesh.valid() ? storedShadersInFirstUse(mesh.triangles()) : Utils::Vector<J::Concept>();
}

QString MeshBuilder::detailText(const J::Object&) { return QString(); }
unsigned int MeshBuilder::classType() { return J::Mesh::classType(); }

Utils::Ref<Visualiser> MeshBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  // An empty reference stands for no mark. Besides an enabled instance, a visualisee that is no
  // instanced geometry, an invalid instance handle or a missing JData ends here too.
  if (!MeshCopyVisualiser::showsDisabledInstance(visualisee)) return Utils::Ref<Visualiser>();
  return Utils::Ref<Visualiser>(new MeshVisualiser(type, &visualisee));
}

bool MeshBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // The type numbers must be equal, so an instance class with a number of its own is refused,
  // whatever it derives from.
  return instanceClassType == J::Instance::classType();
}

JPropsDlg* MeshBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  // The dialog takes the same label and icon that the builder gives for the class, so a change to
  // either shows in both places.
  return new MeshPropDlg(J::Mesh::cast(object), readOnly, label(), pixmap(), parent, "MeshPropDlg", modal, {});
}

}  // namespace JEditor
