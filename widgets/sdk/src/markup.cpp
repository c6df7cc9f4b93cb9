/*
 * Marks objects in the database with the package that created them, and reads that mark back. The
 * mark is a relation concept linking the object to a creator concept; MarkupImpl holds both, is
 * built on first use and goes away when the file manager signals closePostSave. The remaining
 * functions take apart concept names of the form class$object and test whether an object is
 * persistent.
 */
#include "jewidgets/markup.h"

#include "jemanager/file_manager.h"
#include "jemanager/manager.h"

namespace JEditor {

namespace {

const char kDesignAttribute[] = "_Tools_DesignAttribute";
const char kCreatorPackage[] = "_Tools_CreatorPackage";
const char kIsa[] = "isa";

MarkupImpl* theMarkup = nullptr;

// Looks the label up first, so that a concept already in the database is reused and not created
// twice.
J::Concept foundOrMade(const char* label) {
  const J::Concept found(label);
  return found.valid() ? found : J::Concept::create(label, J::Concept(), J::Database());
}

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

}  // namespace

const QString Markup::JEditorCreator = QStringLiteral("JEditor");
const QString Markup::MaxExporterCreator = QStringLiteral("JMaxExporter");
const QString Markup::MayaExporterCreator = QStringLiteral("JMayaExporter");

MarkupImpl::MarkupImpl() {
  Manager* manager = Manager::instance();
  Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  if (files) connect(files.get(), &FileManager::closePostSave, this, &MarkupImpl::cleanup);
  const J::Concept designAttribute = foundOrMade(kDesignAttribute);
  creatorRelation_ = J::Concept(kCreatorPackage);
  // The isa link is written only when the relation is new; a relation that was found is left as it
  // is.
  if (!creatorRelation_.valid()) {
    creatorRelation_ = J::Concept::create(kCreatorPackage, J::Concept(), J::Database());
    creatorRelation_.let(J::Concept(kIsa), designAttribute);
  }
  editorCreator_ = foundOrMade(Markup::JEditorCreator.toUtf8().constData());
}

MarkupImpl& MarkupImpl::instance() {
  if (!theMarkup) theMarkup = new MarkupImpl;
  return *theMarkup;
}

bool MarkupImpl::exists() { return theMarkup != nullptr; }

// Drops the concept handles and clears theMarkup before deleting, so the next instance() call
// builds a fresh object that looks its concepts up again. The object must come from new, as
// instance() does it.
void MarkupImpl::cleanup() {
  creatorRelation_ = J::Concept();
  editorCreator_ = J::Concept();
  if (theMarkup == this) theMarkup = nullptr;
  delete this;
}

void Markup::addCreateMarkup(const J::Object& object) {
  const MarkupImpl& markup = MarkupImpl::instance();
  J::Concept subject(object);
  if (subject.valid()) subject.let(markup.creatorRelation(), markup.editorCreator());
}

// Looks the relation up by name instead of asking MarkupImpl, so that merely reading does not
// create concepts. A missing relation, subject or mark gives an empty string.
QString Markup::creatorPackage(const J::Object& object) {
  const J::Concept relation(kCreatorPackage);
  const J::Concept subject(object);
  if (!relation.valid() || !subject.valid()) return QLatin1String("");
  const J::Query query = J::Query::create(subject, relation);
  if (!query.valid()) return QLatin1String("");
  return textOf(query.current().asConcept().name());
}

QString objConToClassCon(const QString& conceptName) { return conceptName.section(QLatin1Char('$'), 0, 0); }

// Splits at the first dollar sign: "Mesh$a$b" gives "a$b" here and "Mesh" in objConToClassCon. A
// name without one comes back whole from both.
QString objConToObjName(const QString& conceptName) {
  const int dollar = conceptName.indexOf(QLatin1Char('$'));
  return dollar < 0 ? conceptName : conceptName.mid(dollar + 1);
}

QString objToClassCon(const J::Object& object) {
  const J::Concept concept(object);
  return concept.valid() ? objConToClassCon(textOf(concept.name())) : QString(QLatin1String(""));
}

bool heavyObject(const J::Object& object) { return object.valid() && object.isPersistent(); }

}  // namespace JEditor
