/*
 * Finds out whether a clip is still used, by searching the objects that could refer to it. The
 * clip's major MIME type picks the classes: textures for images, sounds and simple sounds for
 * audio. For each object of such a class, the class's builder lists the children, and the first
 * one equal to the clip's concept ends the search.
 */
#include "clip/clip_users.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jserver/clip.h"
#include "jserver/object_iterator.h"
#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// Whether the children that the class's builder lists for any object of the class hold the concept.
bool listedByAny(const char* className, unsigned int classType, const J::Concept& concept) {
  JObjectItemBuilder* builder = JObjectItemBuilder::find(QString::fromUtf8(className));
  // A class without a registered builder cannot be searched and counts as not using the clip.
  if (!builder) return false;
  for (J::ObjectIterator at = J::ObjectIterator::create(classType, J::Database()); at.valid(); at.next()) {
    const Utils::Vector<J::Concept> children = builder->children(at.current());
    for (unsigned int index = 0; index < children.count(); ++index) {
      if (children[index] == concept) return true;
    }
  }
  return false;
}

}  // namespace

QString clipInUseText(const J::Clip& clip) {
  const QString major = textOf(clip.majorType());
  const QString name = textOf(clip.name());
  const J::Concept concept(clip);
  BusyMark busy;
  // The major type is compared first, so the walk over all textures is spared for clips of another
  // type.
  if (major == QLatin1String("image") && listedByAny("JtTexture", J::Texture::classType(), concept)) {
    return QStringLiteral("Can't destroy image clip %1 - its used by one or more Textures").arg(name);
  }
  if (major == QLatin1String("audio") && (listedByAny("JtSound", J::Sound::classType(), concept) ||
                                          listedByAny("JtSimpleSound", J::SimpleSound::classType(), concept))) {
    return QStringLiteral("Can't destroy image clip %1 - its used by one or more Sounds").arg(name);
  }
  // Clips of other major types, such as text, get here without any search and are never refused.
  return QString();
}

}  // namespace JEditor
