// The type keys under which the editor's services are filed in the plug-in manager. Keys are plain texts with
// "/" between their parts, compared exactly and case-sensitively; a name key is unique only within its type.
#pragma once

namespace JEditor {
namespace TypeKey {

constexpr const char kTool[] = "vesk/core/tool";
constexpr const char kRootItem[] = "vesk/core/tree/rootitem";
constexpr const char kFileHandler[] = "vesk/core/filehandler";
constexpr const char kFileExporter[] = "vesk/core/fileexporter";
constexpr const char kFileImporter[] = "vesk/core/fileimporter";
constexpr const char kProjectDataHandler[] = "vesk/core/projectdatahandler";
constexpr const char kAppPrefsPage[] = "vesk/core/appPrefsPage";
constexpr const char kProjPrefsPage[] = "vesk/core/projPrefsPage";
constexpr const char kUtility[] = "vesk/core/utilitymgr/utility";
constexpr const char kAudioDriver[] = "vesk/core/audiodriver";
constexpr const char kObjectItem[] = "vesk/core/jdata/jobjectitem";
constexpr const char kChildItem[] = "vesk/core/jdata/jchilditem";
constexpr const char kMenuItem[] = "vesk/core/jdata/jmenuitem";
constexpr const char kControllerMenuItem[] = "vesk/core/controller/menuitem";
constexpr const char kComWrapItem[] = "vesk/comwrapitem";
constexpr const char kUserAction[] = "vesk/puppet/useraction";

}  // namespace TypeKey
}  // namespace JEditor
