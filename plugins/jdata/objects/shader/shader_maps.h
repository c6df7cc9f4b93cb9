// How the diffuse and specular pages of a shader show and choose a map: the type box names the map's engine
// class ("Texture", "FrameTexture", "CameraTexture") and the chooser lists the objects of that class.
#pragma once

#include <QtCore/QString>

#include "jserver/texture.h"

class ClassCombo;
class QComboBox;

namespace JEditor {

struct ShaderMaps {
  // The type text of the map: "Texture" also for no map.
  static QString typeText(const J::TextureEffect& map);
  // The engine class of a type text, a texture for any text but the other two.
  static unsigned int classType(const QString& typeText);
  // The type box and the chooser show the map; the chooser lists the objects of its class, or without a map
  // those of the type the box shows.
  static void show(QComboBox& types, ClassCombo& chooser, const J::TextureEffect& map);
  // The chooser lists the objects of the type's class with none chosen; a map chosen before is announced
  // as replaced by none.
  static void choose(ClassCombo& chooser, const QString& typeText);
  // The chooser set up in its group box for a shader's map of textures.
  static void setUp(ClassCombo& chooser, const J::Object& shader);
};

}  // namespace JEditor
