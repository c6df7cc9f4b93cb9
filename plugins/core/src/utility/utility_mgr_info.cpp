/*
 * Answers with constants; id() gives the same key as the builder's name(), so the tool and its
 * builder go by one key.
 */
#include "utility/utility_mgr_info.h"

#include "jeplugcore/utility_mgr.h"

namespace JEditor {

QString UtilityMgrInfo::id() { return QString::fromUtf8(UtilityMgr::kToolKey); }
unsigned int UtilityMgrInfo::version() { return 1040000; }
QString UtilityMgrInfo::comment() { return QStringLiteral("Tool bar and menu of the utilities"); }
QString UtilityMgrInfo::company() { return QStringLiteral("JKit"); }
QString UtilityMgrInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

}  // namespace JEditor
