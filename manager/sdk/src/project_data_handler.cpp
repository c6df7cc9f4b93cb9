/*
 * Gives the handler base its out-of-line constructor and destructor, and its type name from the
 * shared service key.
 */
#include "jemanager/project_data_handler.h"

#include "jemanager/service_keys.h"

namespace JEditor {

ProjectDataHandler::ProjectDataHandler() = default;
ProjectDataHandler::~ProjectDataHandler() = default;
QString ProjectDataHandler::type() { return QString::fromUtf8(TypeKey::kProjectDataHandler); }

}  // namespace JEditor
