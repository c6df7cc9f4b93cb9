// How the plug-ins find the scene-data plug-in's tools and builders and the core plug-in's tools in the
// running editor: by their keys in the plug-in manager, cast to their faces, without linking either plug-in.
// Each is null when the editor lacks it.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jserver/object.h"
#include "jutils/object.h"

namespace JEditor {

class AudioMgr;
class CameraSelect;
class Controller;
class JData;
class JFileHandler;
class JObjectItemBuilder;
class Screen;
class Tree;
class UtilityMgr;
class VisManager;

// "vesk/core/jdata", "vesk/core/visualiser", "vesk/core/controller", "vesk/core/tree", "vesk/core/screen".
JEJWIDGETS_API JData* getJData();
JEJWIDGETS_API VisManager* getVisManager();
JEJWIDGETS_API Controller* getController();
JEJWIDGETS_API Tree* getTree();
JEJWIDGETS_API Screen* getScreen();
// "vesk/core/cameraselect"; the caller drops the reference after use.
JEJWIDGETS_API Utils::Ref<CameraSelect> getCameraSelect();
// The utility manager "vesk/core/utilitymgr", whose "Utilities" tool bar and menu hold the utilities' entries.
JEJWIDGETS_API UtilityMgr* getUtilityMgr();
// The editor's audio manager "vesk/core/audio".
JEJWIDGETS_API AudioMgr* getAudio();
// The file handler "vesk/core/jdata".
JEJWIDGETS_API JFileHandler* getJFileHandler();

// The object-item builder filed under the kernel class name ("Unknown" gives the fallback builder), the one of
// the engine class type, and the one of a valid persistent object's class.
JEJWIDGETS_API JObjectItemBuilder* findObjectItemBuilder(const QString& className);
JEJWIDGETS_API JObjectItemBuilder* findObjectItemBuilder(unsigned int classType);
JEJWIDGETS_API JObjectItemBuilder* findObjectItemBuilder(const J::Object& object);

}  // namespace JEditor
