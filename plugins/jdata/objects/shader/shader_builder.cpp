/*
 * Describes shaders to the editor: their names and icon, tree items, data object, child textures
 * and properties dialog. Constructing a ShaderBuilder registers it through registerWithEditor(),
 * and the other methods then answer questions about the class or about one object. None of them
 * keeps state in the builder, so each answer comes from the arguments and the one shared icon.
 */
#include "shader/shader_builder.h"

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/plugin_tool.h"
#include "jserver/concept.h"
#include "jserver/shader.h"
#include "shader/shader_data.h"
#include "shader/shader_item.h"
#include "shader/shader_prop_dlg.h"

namespace JEditor {

namespace {

// A shaded ball lit from the upper left.
const char* const kShaderXpm[] = {
    "16 16 6 1",        "  c None",         ". c #303030",      "+ c #B04020",      "@ c #E07050",
    "# c #FFC0A0",      "$ c #701808",      "                ", "     ......     ", "   ..@@@@++..   ",
    "  .@##@@@@+++.  ", "  .@##@@@@+++.  ", " .@@@@@@@+++++. ", " .@@@@@@+++++$. ", " .@@@@@+++++$$. ",
    " .@@@@+++++$$$. ", " .+++++++++$$$. ", "  .++++++$$$$.  ", "  .+++++$$$$$.  ", "   ..+$$$$$..   ",
    "     ......     ", "                ", "                ",
};

ClassIcon theShaderIcon(kShaderXpm);

// Validity is tested first, so an empty map slot is never asked whether it is persistent.
bool stored(const J::Object& object) { return object.valid() && object.isPersistent(); }

}  // namespace

ShaderBuilder::ShaderBuilder() { registerWithEditor(this); }
ShaderBuilder::~ShaderBuilder() = default;

QString ShaderBuilder::name() { return QStringLiteral("JtSurface"); }

Utils::Ref<TreeItem> ShaderBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new ShaderItem(concept));
}

Utils::Ref<TreeItem> ShaderBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new ShaderItem(object));
}

QString ShaderBuilder::pluralLabel() { return QStringLiteral("Shaders"); }
QString ShaderBuilder::label() { return QStringLiteral("Shader"); }
const QPixmap* ShaderBuilder::pixmap() { return theShaderIcon.pixmap(); }
bool ShaderBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> ShaderBuilder::createData() { return Utils::Ref<JObjectData>(new ShaderData); }

// Lists the textures a shader uses as its children, the diffuse map before the specular one. An
// object that does not cast to a shader gives an empty list, and so does a shader with no stored
// map.
Utils::Vector<J::Concept> ShaderBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Shader shader = J::Shader::cast(object);
  if (!shader.valid()) return concepts;
  const J::TextureEffect diffuse = shader.diffuseMap();
  const J::TextureEffect specular = shader.specularMap();
  if (stored(diffuse)) concepts.add(J::Concept(diffuse));
  // A texture used for both maps is listed once. If the diffuse map is not stored, the specular
  // one differs from it or is not stored either, so the comparison hides no child.
  if (stored(specular) && specular != diffuse) concepts.add(J::Concept(specular));
  return concepts;
}

QString ShaderBuilder::detailText(const J::Object&) { return QString(); }
unsigned int ShaderBuilder::classType() { return J::Shader::classType(); }

JPropsDlg* ShaderBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                 bool readOnly) {
  // Declared outside the block so that the busy mark covers only the cast and is gone before the
  // dialog is built.
  J::Shader shader;
  {
    BusyMark busy;
    shader = J::Shader::cast(object);
  }
  return new ShaderPropDlg(shader, readOnly, label(), pixmap(), parent, "ShaderPropDlg", modal, {});
}

}  // namespace JEditor
