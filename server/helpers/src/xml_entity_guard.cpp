#include "xml_entity_guard.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include "xml_log.h"

namespace XmlWrap {

namespace {

const char kSourceFile[] = "server/helpers/xmlwrap";

// What the entity references of one document may expand to, all together: a few references to a long
// entity would otherwise make a document of kilobytes gigabytes long.
constexpr size_t kExpandedEntityLimit = 1 << 20;

// An entity whose text names another entity stops the parse: such nests expand without bound.
void declareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                   xmlChar* content) {
  if (content && xmlStrchr(content, '&')) {
    JSH_XML_ERROR(kSourceFile, "XML entity '%s' names another entity", reinterpret_cast<const char*>(name));
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<EntityBudget*>(parser->_private)->exceeded = true;
    xmlStopParser(parser);
    return;
  }
  xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

// The entity's text counted against the document's budget; the parse stops at the first reference that
// exceeds it.
void spend(void* context, const xmlEntity& entity) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  auto* budget = static_cast<EntityBudget*>(parser->_private);
  budget->expanded += static_cast<size_t>(entity.length);
  if (budget->expanded > kExpandedEntityLimit && !budget->exceeded) {
    budget->exceeded = true;
    JSH_XML_ERROR(kSourceFile, "XML entities expand to more than %u bytes", static_cast<unsigned>(kExpandedEntityLimit));
    xmlStopParser(parser);
  }
}

// Every reference to an internal entity counts its text against the document's budget.
xmlEntity* referEntity(void* context, const xmlChar* name) {
  xmlEntity* entity = xmlSAX2GetEntity(context, name);
  if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY) spend(context, *entity);
  return entity;
}

// So does every reference to a parameter entity, which the document type expands in place.
xmlEntity* referParameterEntity(void* context, const xmlChar* name) {
  xmlEntity* entity = xmlSAX2GetParameterEntity(context, name);
  if (entity) spend(context, *entity);
  return entity;
}

}  // namespace

void guardEntities(_xmlParserCtxt* context, EntityBudget& budget) {
  context->_private = &budget;
  context->sax->entityDecl = declareEntity;
  context->sax->getEntity = referEntity;
  context->sax->getParameterEntity = referParameterEntity;
}

}  // namespace XmlWrap
