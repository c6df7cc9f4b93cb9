// Which tool made an engine object: the editor records itself as the creator of the objects it makes, in the
// engine's knowledge base, and the property dialogs read the record back. Beside it, the helpers that split an
// object's concept name (class name, '$', object name) and tell a stored object from one made only in memory.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jewidgets/export.h"
#include "jserver/concept.h"

namespace JEditor {

class JEWIDGETS_API Markup {
 public:
  static const QString JEditorCreator;
  static const QString MaxExporterCreator;
  static const QString MayaExporterCreator;

  // Records that the editor made the object; nothing for an object without a concept.
  static void addCreateMarkup(const J::Object& object);
  // The package recorded for the object; an empty (not null) string when there is none.
  static QString creatorPackage(const J::Object& object);
};

// The concepts of the creator relation and of the editor, kept between objects the editor makes until the next
// close of a project after saving; at most one exists at a time.
class JEWIDGETS_API MarkupImpl : public QObject {
  Q_OBJECT

 public:
  // The one that exists, made on first use.
  static MarkupImpl& instance();
  // Whether one exists.
  static bool exists();

  const J::Concept& creatorRelation() const { return creatorRelation_; }
  const J::Concept& editorCreator() const { return editorCreator_; }

 public slots:
  void cleanup();

 private:
  MarkupImpl();

  J::Concept creatorRelation_;
  J::Concept editorCreator_;
};

JEWIDGETS_API QString objConToClassCon(const QString& conceptName);
JEWIDGETS_API QString objConToObjName(const QString& conceptName);
JEWIDGETS_API QString objToClassCon(const J::Object& object);
// A valid handle on a stored object, not one made only in memory.
JEWIDGETS_API bool heavyObject(const J::Object& object);

}  // namespace JEditor
