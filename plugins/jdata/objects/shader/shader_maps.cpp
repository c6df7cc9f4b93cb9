#include "shader/shader_maps.h"

#include <QtWidgets/QComboBox>

#include "jejwidgets/class_combo.h"

namespace JEditor {

namespace {

const char kTexture[] = "Texture";
const char kFrameTexture[] = "FrameTexture";
const char kCameraTexture[] = "CameraTexture";

}  // namespace

QString ShaderMaps::typeText(const J::TextureEffect& map) {
  const unsigned int type = map.valid() ? map.type() : 0u;
  if (type == J::FrameTexture::classType()) return QString::fromLatin1(kFrameTexture);
  if (type == J::CameraTexture::classType()) return QString::fromLatin1(kCameraTexture);
  return QString::fromLatin1(kTexture);
}

unsigned int ShaderMaps::classType(const QString& typeText) {
  if (typeText == QLatin1String(kFrameTexture)) return J::FrameTexture::classType();
  if (typeText == QLatin1String(kCameraTexture)) return J::CameraTexture::classType();
  return J::Texture::classType();
}

void ShaderMaps::show(QComboBox& types, ClassCombo& chooser, const J::TextureEffect& map) {
  // Without a map the box keeps the type the user chose last ("Texture" at first), so that the chooser still
  // offers that type's objects after the type's choice removed the map.
  if (map.valid()) types.setCurrentText(typeText(map));
  chooser.setClassType(map.valid() ? map.type() : classType(types.currentText()));
  chooser.setSelection(map);
}

void ShaderMaps::choose(ClassCombo& chooser, const QString& typeText) {
  chooser.setClassType(classType(typeText));
  chooser.setSelection(J::Object());
}

void ShaderMaps::setUp(ClassCombo& chooser, const J::Object& shader) {
  chooser.hideBox();
  chooser.setClassType(J::Texture::classType());
  chooser.setContext(shader);
}

}  // namespace JEditor
